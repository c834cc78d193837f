#pragma once

// The power over a row of bases in the processor's native lanes: ours, and the C library's lane by lane. Included
// by one source per instruction set (each built with its own flags); internal linkage keeps the builds apart.

#include <cstddef>
#include <experimental/simd>

#include "engine/lane_power.h"

namespace huewright::testing {
namespace {

// count a multiple of the lane count.
inline void LanePowerRow(const float* x, std::size_t count, float y, float* out) {
  namespace stdx = std::experimental;
  using Lanes = stdx::native_simd<float>;
  const PowerExponent exponent = PowerExponent::Of(y);  // prepared once, as a grade prepares its exponents
  for (std::size_t i = 0; i < count; i += Lanes::size())
    lanes::Power(Lanes(x + i, stdx::element_aligned), exponent).copy_to(out + i, stdx::element_aligned);
}

inline void LibraryLanePowerRow(const float* x, std::size_t count, float y, float* out) {
  namespace stdx = std::experimental;
  using Lanes = stdx::native_simd<float>;
  for (std::size_t i = 0; i < count; i += Lanes::size())
    stdx::pow(Lanes(x + i, stdx::element_aligned), Lanes(y)).copy_to(out + i, stdx::element_aligned);
}

}  // namespace
}  // namespace huewright::testing
