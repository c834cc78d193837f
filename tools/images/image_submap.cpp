/*
 * Wraps float RGBA pixels in a host image sub-map, every route ending in one function that checks
 * the size, creates the sub-map and hands it the shared pixels.
 */
#include "tools/images/image_submap.h"

#include "sdk/stand_in_texmaps.h"
#include "sdk/texmap.h"
#include "tools/images/image_file_texmap.h"
#include "tools/common/tool_error.h"

ImageTexmap* MakeImageSubMap(RgbaImage image, const std::string& role, const std::string& file) {
  return MakeSharedImageSubMap(image.width, image.height,
                               std::make_shared<const std::vector<float>>(std::move(image.pixels)), role, file);
}

ImageTexmap* MakeSharedImageSubMap(int width, int height, std::shared_ptr<const std::vector<float>> pixels,
                                   const std::string& role, const std::string& file) {
  // Checked before anything is allocated, so this throw leaves nothing to release; a side of
  // exactly kMaxSide passes.
  if (width > ImageTexmap::kMaxSide || height > ImageTexmap::kMaxSide) {
    throw InputDamaged(role + " is too large (" + std::to_string(width) + "x" + std::to_string(height) + ")",
                  "use a picture of at most " + std::to_string(ImageTexmap::kMaxSide) + " pixels a side");
  }
  ImageTexmap* subMap = file.empty() ? new ImageTexmap : new ImageFileTexmap(file);
  if (!subMap->SetSharedImage(width, height, std::move(pixels))) {
    // No caller has the pointer yet, so a refused sub-map must be deleted here or it would leak.
    subMap->DeleteThis();
    throw Failure("the host refused " + role, "use a smaller picture");
  }
  return subMap;
}

void InstallImage(Texmap& map, int slot, RgbaImage image, const std::string& role, const std::string& file) {
  // A throw while making the sub-map comes before SetSubTexmap runs, so the slot is left
  // untouched.
  map.SetSubTexmap(slot, MakeImageSubMap(std::move(image), role, file));
}
