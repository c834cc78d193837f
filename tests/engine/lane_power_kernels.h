#pragma once

#include <cstddef>

// The lane power built for each instruction set, over a row (count a multiple of the lane count, which
// LanePowerWidth gives).

namespace huewright::testing {

struct LanePowerKernel {
  const char* name;
  std::size_t width;
  void (*run)(const float* x, std::size_t count, float y, float* out);
  bool runsHere;
  void (*runThree)(const float* x, std::size_t count, float y, float* out);  // three vectors a call
  // Two vectors a call, the first of each two to y and the second to y2 (count a multiple of twice the width).
  void (*runPair)(const float* x, std::size_t count, float y, float y2, float* out);
};

LanePowerKernel BaselineLanePower();
LanePowerKernel Avx2LanePower();
LanePowerKernel Avx512LanePower();

}  // namespace huewright::testing
