#pragma once

// What the power derives from its exponent alone, once for many bases: the exponents with an exact shortcut, and
// for the others what the results for the bases the logarithm does not reach (zeros, infinities, negatives) are.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace huewright {

// 0: not an integer, 1: odd integer, 2: even integer (finite y).
inline int IntegerKind(float y) {
  const float magnitude = std::fabs(y);
  if (magnitude >= 0x1p24f) return 2;
  if (std::trunc(magnitude) != magnitude) return 0;
  return (static_cast<std::uint32_t>(magnitude) & 1u) ? 1 : 2;
}

struct PowerExponent {
  enum class Kind : std::uint8_t {
    kGeneral,
    kSquare,      // x * x: one multiplication, correctly rounded
    kSquareRoot,  // the square root, correctly rounded, with powf's zeros, infinities and negatives
    kReciprocal,  // 1 / x: one division, correctly rounded
    kSetting,     // y zero, infinite or not a number: each base through the scalar power
  };

  float y;
  Kind kind;
  // For a finite y other than 0: the results for a base of +0 and of +infinity, the sign bit a negative base
  // passes on (odd integer y), and whether a negative finite base has no real power (y not an integer).
  float zeroResult;
  float infinityResult;
  std::uint32_t oddSign;
  bool negativeIsNaN;

  static PowerExponent Of(float y) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    PowerExponent e{y, Kind::kGeneral, 0.0f, kInfinity, 0u, false};
    if (!std::isfinite(y) || y == 0.0f) {
      e.kind = Kind::kSetting;
      return e;
    }
    if (y == 2.0f) e.kind = Kind::kSquare;
    if (y == 0.5f) e.kind = Kind::kSquareRoot;
    if (y == -1.0f) e.kind = Kind::kReciprocal;
    if (y < 0.0f) {
      e.zeroResult = kInfinity;
      e.infinityResult = 0.0f;
    }
    const int kind = IntegerKind(y);
    e.oddSign = kind == 1 ? 0x80000000u : 0u;
    e.negativeIsNaN = kind == 0;
    return e;
  }
};

// x^(1/2) as powf gives it: +0 for either zero, +infinity for either infinity, not-a-number (the positive quiet
// one, as for every other negative base) below zero. Written over the element type, float or lanes of floats.
template <class V, class Select>
inline V SquareRootPower(const V& x, Select select) {
  using std::sqrt;
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  const V root = sqrt(x) + 0.0f;  // -0 + +0 is +0; a not-a-number passes through with its bits
  return select(x < 0.0f, select(x == -kInfinity, V(kInfinity), V(std::numeric_limits<float>::quiet_NaN())), root);
}

}  // namespace huewright
