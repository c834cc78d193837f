/*
 * Shared helpers for comparing and printing colours in the engine tests. Bits turns a float into
 * its pattern, the SameBits functions build exact comparisons on it, and the two assertion helpers
 * wrap a comparison so that a failure reports the values involved.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <limits>
#include <ostream>

#include <gtest/gtest.h>

#include "engine/color.h"

namespace huewright {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of AColor
// rather than in huewright::testing.
inline void PrintTo(const AColor& c, std::ostream* os) {
  *os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

}  // namespace huewright

namespace huewright::testing {

inline std::uint32_t Bits(float x) { return std::bit_cast<std::uint32_t>(x); }

// Stricter than == on zeros, since 0 and -0 differ, yet a not-a-number matches another with the
// same bits.
inline bool SameBits(const AColor& x, const AColor& y) {
  return Bits(x.r) == Bits(y.r) && Bits(x.g) == Bits(y.g) && Bits(x.b) == Bits(y.b) && Bits(x.a) == Bits(y.a);
}

// Bit for bit, except that any two not-a-numbers match: their sign and payload depend on the operand order the
// compiler picks and carry no meaning.
inline bool SameBitsOrBothNaN(float x, float y) { return Bits(x) == Bits(y) || (x != x && y != y); }

inline bool SameBitsOrBothNaN(const AColor& x, const AColor& y) {
  return SameBitsOrBothNaN(x.r, y.r) && SameBitsOrBothNaN(x.g, y.g) && SameBitsOrBothNaN(x.b, y.b) &&
         SameBitsOrBothNaN(x.a, y.a);
}

// Single-precision rounding of a handful of operations on values of order 1.
inline constexpr float kTolerance = 2e-6f;

// The leading :: is needed because huewright::testing hides GoogleTest's namespace here.
inline ::testing::AssertionResult ColorNear(const AColor& actual, const AColor& expected,
                                            float tolerance = kTolerance) {
  const float actualParts[] = {actual.r, actual.g, actual.b, actual.a};
  const float expectedParts[] = {expected.r, expected.g, expected.b, expected.a};
  for (int i = 0; i < 4; ++i) {
    const float difference = actualParts[i] - expectedParts[i];
    // Written as a negated range check so that a not-a-number difference fails. Equal infinities
    // fail too, as their difference is not a number; compare those with ColorBitsEqual.
    if (!(difference <= tolerance && difference >= -tolerance)) {
      ::testing::AssertionResult failure = ::testing::AssertionFailure();
      // Indexing the literal gives the component's letter, which names the position even when it
      // holds a hue or a saturation.
      failure << "component " << "rgba"[i] << " is " << actualParts[i] << ", expected " << expectedParts[i];
      return failure;
    }
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult ColorBitsEqual(const AColor& actual, const AColor& expected) {
  if (SameBits(actual, expected)) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "bits differ: " << ::testing::PrintToString(actual) << " vs " << ::testing::PrintToString(expected);
  return failure;
}

}  // namespace huewright::testing
