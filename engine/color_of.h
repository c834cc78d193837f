#pragma once

#include <type_traits>

#include "engine/color.h"
#include "engine/lanes.h"

// The working colour of the stages over a lane type V: ColorOf<float> is one sample's colour, ColorOf<simd> as
// many samples' as the lanes hold. Laid out and computed as AColor is; the entry points convert at their edge.

namespace huewright::lanes {
namespace {

template <class V>
struct ColorOf {
  V r;
  V g;
  V b;
  V a;
};

template <class V>
inline ColorOf<V> operator+(const ColorOf<V>& x, const ColorOf<V>& y) {
  return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
template <class V>
inline ColorOf<V> operator-(const ColorOf<V>& x, const ColorOf<V>& y) {
  return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
}
template <class V>
inline ColorOf<V> operator*(const ColorOf<V>& x, const ColorOf<V>& y) {
  return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}
template <class V>
inline ColorOf<V> operator/(const ColorOf<V>& x, const ColorOf<V>& y) {
  return {x.r / y.r, x.g / y.g, x.b / y.b, x.a / y.a};
}
template <class V>
inline ColorOf<V> operator*(const ColorOf<V>& x, const std::type_identity_t<V>& s) {
  return {x.r * s, x.g * s, x.b * s, x.a * s};
}

template <class V>
[[gnu::always_inline]] inline ColorOf<V> Select(const MaskOf<V>& pick, const ColorOf<V>& whenTrue,
                                                const ColorOf<V>& whenFalse) {
  return {Select(pick, whenTrue.r, whenFalse.r), Select(pick, whenTrue.g, whenFalse.g),
          Select(pick, whenTrue.b, whenFalse.b), Select(pick, whenTrue.a, whenFalse.a)};
}

template <class V>
inline ColorOf<V> OpaqueWhite() {
  return {V(kOpaqueWhite.r), V(kOpaqueWhite.g), V(kOpaqueWhite.b), V(kOpaqueWhite.a)};
}

// Red, green and blue all finite; alpha plays no part. Each difference is 0 or not-a-number, so their sum is 0
// exactly when all three are finite.
template <class V>
inline MaskOf<V> FiniteColor(const ColorOf<V>& c) {
  return V(V(c.r - c.r) + V(c.g - c.g)) + V(c.b - c.b) == 0.0f;
}

inline ColorOf<float> AsLanes(const AColor& c) { return {c.r, c.g, c.b, c.a}; }
inline AColor AsAColor(const ColorOf<float>& c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace
}  // namespace huewright::lanes
