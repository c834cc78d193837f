#pragma once
// What `lut` needs of the picture code, given to it through the image library's table: the colour conversions it
// bakes into a file and the writing of a Hald picture.

#include <string>

#include "tools/images/image_library.h"

LutColorConversions MakeLutColorConversions(const LutColorSpaces& asked);
void WriteSixteenBitPicture(const std::string& path, const RgbaImage& image);
