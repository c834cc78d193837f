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
};

LanePowerKernel BaselineLanePower();
LanePowerKernel Avx2LanePower();
LanePowerKernel Avx512LanePower();

}  // namespace huewright::testing
