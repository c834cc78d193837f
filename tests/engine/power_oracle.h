#pragma once

// A reference for the correctly rounded power of positive finite floats, independent of the engine's: the C
// library's double power, kept where its result is far enough from a float rounding boundary; else quadruple
// precision (libquadmath); else, where even that lies on a boundary, the result is an exact midpoint, found with
// integer arithmetic.

#include <quadmath.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

namespace huewright::testing {

// The float nearest a positive double, or nothing when value * (1 +- relativeError) rounds to two floats.
inline std::optional<float> RoundedIfClear(double value, double relativeError) {
  const float low = static_cast<float>(value * (1.0 - relativeError));
  const float high = static_cast<float>(value * (1.0 + relativeError));
  if (low != high) return std::nullopt;
  return low;
}

// Odd part and exponent of a positive finite double.
inline void OddAndExponent(double value, unsigned __int128& odd, int& exponent) {
  int e = 0;
  const double fraction = std::frexp(value, &e);  // value = fraction * 2^e, fraction in [0.5, 1)
  auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  exponent = e - 53;
  while ((mantissa & 1u) == 0) {
    mantissa >>= 1;
    ++exponent;
  }
  odd = mantissa;
}

// odd^count, or 0 when it passes 2^120.
inline unsigned __int128 PowerOrZero(unsigned __int128 odd, std::int64_t count) {
  unsigned __int128 result = 1;
  const unsigned __int128 limit = static_cast<unsigned __int128>(1) << 120;
  for (std::int64_t i = 0; i < count; ++i) {
    if (odd != 1 && result > limit / odd) return 0;
    result *= odd;
  }
  return result;
}

// Whether x^y == candidate exactly: with y = n / 2^k, whether candidate^(2^k) == x^n, compared as odd parts and
// exponents. A midpoint has at most 25 bits, so for k >= 3 only an odd part 1 could match (no odd t^n of 25 bits
// with t^8 < 2^24), which the size limit keeps.
inline bool ExactPower(float x, float y, double candidate) {
  int k = 0;
  double n = static_cast<double>(y);
  while (n != std::trunc(n)) {
    n *= 2.0;
    ++k;
  }
  if (std::fabs(n) > 1e6) return false;  // only x = 1 could be exact, and it is not asked here
  const auto count = static_cast<std::int64_t>(std::fabs(n));
  unsigned __int128 baseOdd = 0, candidateOdd = 0;
  int baseExponent = 0, candidateExponent = 0;
  OddAndExponent(static_cast<double>(x), baseOdd, baseExponent);
  OddAndExponent(candidate, candidateOdd, candidateExponent);
  // candidate^(2^k): odd part squared k times.
  unsigned __int128 left = candidateOdd;
  for (int i = 0; i < k; ++i) left = PowerOrZero(left, 2);
  const std::int64_t leftExponent = static_cast<std::int64_t>(candidateExponent) << k;
  if (n < 0) {  // x^n = 1 / x^|n|: exact only when both odd factors are 1
    return baseOdd == 1 && left == 1 && -static_cast<std::int64_t>(baseExponent) * count == leftExponent;
  }
  const unsigned __int128 right = PowerOrZero(baseOdd, count);
  return left != 0 && right == left && static_cast<std::int64_t>(baseExponent) * count == leftExponent;
}

// The nearest midpoint between floats to a positive double below 2^128.
inline double NearestMidpoint(double value) {
  const double spacing = value < 0x1p-126 ? 0x1p-149 : std::ldexp(1.0, std::ilogb(value) - 23);
  return (std::floor(value / spacing) + 0.5) * spacing;
}

struct OracleResult {
  float value;
  bool decided;   // false: no method settled it (a failure of the reference itself)
  int method;     // 0 double, 1 quadruple, 2 exact midpoint
};

// x positive and finite, y finite and not zero.
inline OracleResult OraclePower(float x, float y) {
  const double inDouble = std::pow(static_cast<double>(x), static_cast<double>(y));
  if (inDouble < 0x1p127) {
    if (const auto rounded = RoundedIfClear(inDouble, 0x1p-50)) return {*rounded, true, 0};
  } else if (inDouble > 0x1p129) {
    return {INFINITY, true, 0};
  }
  const __float128 inQuad = powq(static_cast<__float128>(x), static_cast<__float128>(y));
  const double nearQuad = static_cast<double>(inQuad);
  if (nearQuad >= 0x1p128) return {INFINITY, true, 1};
  const double midpoint = NearestMidpoint(nearQuad);
  const __float128 distance = inQuad - static_cast<__float128>(midpoint);
  const __float128 bound = inQuad * static_cast<__float128>(0x1p-100);
  if (distance > bound || distance < -bound) {
    const double neighbour = distance > 0 ? std::nextafter(midpoint, INFINITY) : std::nextafter(midpoint, 0.0);
    return {static_cast<float>(neighbour), true, 1};
  }
  if (ExactPower(x, y, midpoint)) return {static_cast<float>(midpoint), true, 2};
  return {0.0f, false, 2};
}

}  // namespace huewright::testing
