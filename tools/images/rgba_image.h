#pragma once
// A float RGBA picture in memory: rows top to bottom, four floats a pixel, no clamping.

#include <cstddef>
#include <vector>

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<float> pixels;  // width * height * 4

  float* Pixel(int x, int y) {
    return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  }
  const float* Pixel(int x, int y) const {
    return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  }
};

// The largest picture the tool makes or reads: 2^28 pixels (4 GiB of float RGBA).
constexpr long long kMaxImagePixels = 1LL << 28;
