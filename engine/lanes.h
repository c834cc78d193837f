#pragma once

#include <cmath>
#include <experimental/simd>
#include <type_traits>
#include <utility>

// The lane types every stage is written over. One sample is the lane type float: its mask is bool, Select is ?:,
// and Any and All are the mask itself. The batch kernels use std::experimental::simd of floats, as many samples
// as the processor's vector holds, each lane computing exactly the single-precision operations one sample
// would. A branch on a sample's value becomes a selection: both sides are computed and each lane keeps the one
// its own comparison picks, which gives every lane the value the branch gives. Branches on the settings stay
// branches, as the settings are the same for every lane.
//
// Everything here, and every stage built on it, has internal linkage: each batch kernel is compiled for its own
// instruction set, and its copy of a stage must never be merged with another build's.

namespace huewright::lanes {
namespace {

namespace stdx = std::experimental;

// The mask a comparison of two V gives: bool for float.
template <class V>
using MaskOf = decltype(std::declval<const V&>() < std::declval<const V&>());

[[gnu::always_inline]] inline float Select(bool pick, float whenTrue, float whenFalse) {
  return pick ? whenTrue : whenFalse;
}
inline bool Any(bool mask) { return mask; }
inline bool All(bool mask) { return mask; }
inline bool IsFinite(float x) { return std::isfinite(x); }
inline bool IsNaN(float x) { return std::isnan(x); }
inline float Abs(float x) { return std::abs(x); }
inline float Trunc(float x) { return std::trunc(x); }
inline float Fmod(float x, float y) { return std::fmod(x, y); }

template <class Abi>
using SimdOf = stdx::simd<float, Abi>;

template <class Abi>
[[gnu::always_inline]] inline SimdOf<Abi> Select(const typename SimdOf<Abi>::mask_type& pick,
                                                 const SimdOf<Abi>& whenTrue, const SimdOf<Abi>& whenFalse) {
  SimdOf<Abi> result = whenFalse;
  stdx::where(pick, result) = whenTrue;
  return result;
}
template <class Abi>
inline bool Any(const stdx::simd_mask<float, Abi>& mask) {
  return stdx::any_of(mask);
}
template <class Abi>
inline bool All(const stdx::simd_mask<float, Abi>& mask) {
  return stdx::all_of(mask);
}
// x - x is 0 for every finite x and not-a-number for the infinities and not-a-number: two instructions and no
// constant, where the library's test masks and compares the bits.
template <class Abi>
inline stdx::simd_mask<float, Abi> IsFinite(const SimdOf<Abi>& x) {
  return x - x == SimdOf<Abi>(0.0f);
}
template <class Abi>
inline stdx::simd_mask<float, Abi> IsNaN(const SimdOf<Abi>& x) {
  return stdx::isnan(x);
}
template <class Abi>
inline SimdOf<Abi> Abs(const SimdOf<Abi>& x) {
  return stdx::fabs(x);
}
template <class Abi>
inline SimdOf<Abi> Trunc(const SimdOf<Abi>& x) {
  return stdx::trunc(x);
}
template <class Abi>
inline SimdOf<Abi> Fmod(const SimdOf<Abi>& x, const SimdOf<Abi>& y) {
  return stdx::fmod(x, y);
}

}  // namespace
}  // namespace huewright::lanes
