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

// The same row three vectors at a time (a colour's channels to one exponent), the rest one vector at a time.
inline void LanePowerOfThreeRow(const float* x, std::size_t count, float y, float* out) {
  namespace stdx = std::experimental;
  using Lanes = stdx::native_simd<float>;
  constexpr std::size_t kWidth = Lanes::size();
  const PowerExponent exponent = PowerExponent::Of(y);
  std::size_t i = 0;
  for (; i + 3 * kWidth <= count; i += 3 * kWidth) {
    Lanes a(x + i, stdx::element_aligned), b(x + i + kWidth, stdx::element_aligned);
    Lanes c(x + i + 2 * kWidth, stdx::element_aligned);
    lanes::PowerOfThree(a, b, c, exponent);
    a.copy_to(out + i, stdx::element_aligned);
    b.copy_to(out + i + kWidth, stdx::element_aligned);
    c.copy_to(out + i + 2 * kWidth, stdx::element_aligned);
  }
  for (; i < count; i += kWidth)
    lanes::Power(Lanes(x + i, stdx::element_aligned), exponent).copy_to(out + i, stdx::element_aligned);
}

// The row two vectors at a time, each to its own exponent (the two range weights' form).
inline void LanePowerPairRow(const float* x, std::size_t count, float y, float y2, float* out) {
  namespace stdx = std::experimental;
  using Lanes = stdx::native_simd<float>;
  constexpr std::size_t kWidth = Lanes::size();
  const PowerExponent first = PowerExponent::Of(y), second = PowerExponent::Of(y2);
  for (std::size_t i = 0; i + 2 * kWidth <= count; i += 2 * kWidth) {
    Lanes a(x + i, stdx::element_aligned), b(x + i + kWidth, stdx::element_aligned);
    lanes::PowerOfPair(a, first, b, second);
    a.copy_to(out + i, stdx::element_aligned);
    b.copy_to(out + i + kWidth, stdx::element_aligned);
  }
}

inline void LibraryLanePowerRow(const float* x, std::size_t count, float y, float* out) {
  namespace stdx = std::experimental;
  using Lanes = stdx::native_simd<float>;
  for (std::size_t i = 0; i < count; i += Lanes::size())
    stdx::pow(Lanes(x + i, stdx::element_aligned), Lanes(y)).copy_to(out + i, stdx::element_aligned);
}

}  // namespace
}  // namespace huewright::testing
