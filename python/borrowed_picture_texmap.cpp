/*
 * Samples a caller's strided float picture as a map input. The constructor tests the layout once,
 * and EvalColor uses that result to pick between a direct four-float read and a channel-by-channel
 * copy.
 */
#include "python/borrowed_picture_texmap.h"

#include <cstdint>
#include <cstring>

#include "sdk/stand_in_texmaps.h"

BorrowedPictureTexmap::BorrowedPictureTexmap(const StridedPicture& picture) : picture_(picture) {
  const auto aligned = [](std::intptr_t value) { return value % static_cast<std::intptr_t>(alignof(float)) == 0; };
  alignedRgba_ = picture.channels == 4 && picture.channelStride == sizeof(float) &&
                 aligned(reinterpret_cast<std::intptr_t>(picture.data)) && aligned(picture.rowStride) &&
                 aligned(picture.pixelStride);
}

AColor BorrowedPictureTexmap::EvalColor(ShadeContext& sc) {
  int x = 0, y = 0;
  NearestPixel(sc.UVW(1), picture_.width, picture_.height, x, y);
  const char* pixel = picture_.data + y * picture_.rowStride + x * picture_.pixelStride;
  if (alignedRgba_) {
    const float* rgba = reinterpret_cast<const float*>(pixel);
    return AColor(rgba[0], rgba[1], rgba[2], rgba[3]);
  }
  // Channels the picture lacks keep these defaults, so three channels read as opaque. The array
  // bounds channels at 4, and memcpy copes with unaligned floats.
  float rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  for (int c = 0; c < picture_.channels; ++c) std::memcpy(rgba + c, pixel + c * picture_.channelStride, sizeof(float));
  return AColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}
