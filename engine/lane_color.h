#pragma once

#include <cstddef>
#include <experimental/simd>

// The lane type of the batch path: as many samples as the processor's vector holds, each lane computing exactly
// the single-precision operations one sample would. Branches on a sample's values become selections; both sides
// are computed and each lane keeps the one its own comparison picks, which gives every lane the value the branch
// gives.

// Built once per instruction set, each in its own namespace (HUEWRIGHT_LANES, defined by the including source)
// and with internal linkage, so the builds for different instruction sets never share a function.
#ifndef HUEWRIGHT_LANES
#error "define HUEWRIGHT_LANES to the namespace of this instruction set's lanes before including"
#endif

namespace huewright::HUEWRIGHT_LANES {
namespace {

namespace stdx = std::experimental;

using Lanes = stdx::native_simd<float>;
using LaneMask = Lanes::mask_type;
inline constexpr std::size_t kLaneCount = Lanes::size();

[[gnu::always_inline]] inline Lanes Select(const LaneMask& pick, const Lanes& whenTrue, const Lanes& whenFalse) {
  Lanes result = whenFalse;
  stdx::where(pick, result) = whenTrue;
  return result;
}

inline bool Any(const LaneMask& mask) { return stdx::any_of(mask); }

struct LaneColor {
  Lanes r;
  Lanes g;
  Lanes b;
  Lanes a;
};

inline LaneColor operator+(const LaneColor& x, const LaneColor& y) {
  return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
inline LaneColor operator*(const LaneColor& x, const Lanes& s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }

[[gnu::always_inline]] inline LaneColor Select(const LaneMask& pick, const LaneColor& whenTrue, const LaneColor& whenFalse) {
  return {Select(pick, whenTrue.r, whenFalse.r), Select(pick, whenTrue.g, whenFalse.g),
          Select(pick, whenTrue.b, whenFalse.b), Select(pick, whenTrue.a, whenFalse.a)};
}

inline LaneMask FiniteColor(const LaneColor& c) { return stdx::isfinite(c.r) && stdx::isfinite(c.g) && stdx::isfinite(c.b); }

}  // namespace
}  // namespace huewright::HUEWRIGHT_LANES
