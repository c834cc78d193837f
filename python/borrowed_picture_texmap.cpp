#include "python/borrowed_picture_texmap.h"

#include <cstring>

#include "sdk/stand_in_texmaps.h"

AColor BorrowedPictureTexmap::EvalColor(ShadeContext& sc) {
  int x = 0, y = 0;
  NearestPixel(sc.UVW(1), picture_.width, picture_.height, x, y);
  const char* pixel = picture_.data + y * picture_.rowStride + x * picture_.pixelStride;
  float rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  for (int c = 0; c < picture_.channels; ++c) std::memcpy(rgba + c, pixel + c * picture_.channelStride, sizeof(float));
  return AColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}
