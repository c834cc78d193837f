#pragma once
// A picture in memory as one of the map's inputs: the host's image sub-map, sampled by UV.

#include <memory>
#include <string>
#include <vector>

#include "tools/images/rgba_image.h"

class Texmap;
class ImageTexmap;

// The host's image sub-map holding the picture (the pixels move, they are not copied); throws ToolError (failure)
// naming `role` when the picture is too large for it. With a file, the sub-map is one that a scene stores by that
// file's name. Owned by the caller until a reference holds it.
ImageTexmap* MakeImageSubMap(RgbaImage image, const std::string& role, const std::string& file = "");

// The picture becomes the map's sub-map in `slot`.
void InstallImage(Texmap& map, int slot, RgbaImage image, const std::string& role, const std::string& file = "");

// The same over pixels shared with others (width * height * 4 floats), never copied.
ImageTexmap* MakeSharedImageSubMap(int width, int height, std::shared_ptr<const std::vector<float>> pixels,
                                   const std::string& role, const std::string& file = "");
