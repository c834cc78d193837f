#pragma once
// What `lut` needs of the picture code: the colour conversions it bakes into a file and the writing of a Hald
// picture. The image library's table hands them over.

#include <string>

#include "tools/images/image_library.h"
#include "tools/images/rgba_image.h"

LutColourConversions MakeLutColourConversions(const LutColourSpaces& asked);
void WriteSixteenBitPicture(const std::string& path, const RgbaImage& image);
