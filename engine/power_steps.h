#pragma once

// The steps of the power's fast path that the scalar and lane forms share, written once over the element type
// (double, or a lane type of doubles) so that both round every operation alike. Internal linkage: each
// instruction set's build keeps its own copy.

#include <bit>
#include <cstdint>

#include "engine/power_tables.h"

namespace huewright {
namespace {

namespace power_steps {

// Adding and subtracting 1.5 * 2^52 rounds a double of magnitude below 2^51 to an integer (ties to even).
inline constexpr double kRoundShift = 0x1.8p52;
// Adding 1.5 * 2^45 rounds a double of magnitude below 2^44 to a multiple of 1/128, and leaves that multiple's
// count of 1/128 in the low 32 bits of the sum (two's complement): the exp's table index and exponent.
inline constexpr double kStepShift = 0x1.8p45;

// log2 x times the exponent beyond these gives a result that rounds to infinity or to zero whatever the error.
inline constexpr double kOverflowExponent = 128.5;
inline constexpr double kUnderflowExponent = -150.5;

// The fast path's relative error is below |t| * 2^-45.2 + 2^-49.1, t the product of the exponent and log2 x:
// the log's series stops at r^6, which leaves a relative error in log2 x below 2^-44.8 (at |r| = 2^-7, next to
// 1, where the table's entry is 1 and log2 x is the series alone), and the exp's at f^4 (below 2^-49.5). The test
// allows (|t| + 1) * 2^-44, twice that and more. Series this short send more pairs to the precise path than
// ones good to 2^-51 would (about 1.6 in 100,000 of grade-like pairs against 1.1 in a million), and take
// six double operations a vector off the fast path.
inline constexpr double kErrorPerUnitExponent = 0x1p-44;

// log2(1 + r) for |r| < 2^-7, to a relative error below 2^-44.8. Estrin's scheme: the power's chain of
// dependent operations is its cost, and this one is half as long as Horner's.
template <class D>
D Log2OfOnePlus(const D& r) {
  const double* c = power_tables::kLog2Series;  // c[n] multiplies r^(n+1)
  const D r2 = r * r;
  const D r4 = r2 * r2;
  const D low = (c[0] + c[1] * r) + r2 * (c[2] + c[3] * r);
  return (low + r4 * (c[4] + c[5] * r)) * r;
}

// 2^f for |f| <= 1/256, to a relative error below 2^-49.5.
template <class D>
D Exp2OfFraction(const D& f) {
  const double* c = power_tables::kExp2Series;  // c[n] multiplies f^n
  const D f2 = f * f;
  return (c[0] + c[1] * f) + f2 * ((c[2] + c[3] * f) + f2 * c[4]);
}

// The float x (positive, finite, normal or subnormal) as 2^exponent * z with z in the table's reduced range.
struct Reduced {
  int exponent;
  int index;
  float z;
};

inline Reduced Reduce(std::uint32_t bits) {
  int exponent = 0;
  if (bits < 0x00800000u) {  // subnormal: scale into the normal range first (exact)
    bits = std::bit_cast<std::uint32_t>(std::bit_cast<float>(bits) * 0x1p23f);
    exponent = -23;
  }
  const std::uint32_t shifted = bits - power_tables::kReducedOffset;
  exponent += static_cast<std::int32_t>(shifted) >> 23;
  const int index = static_cast<int>((shifted >> 16) & (power_tables::kLogSize - 1));
  const float z = std::bit_cast<float>(bits - (shifted & 0xff800000u));
  return {exponent, index, z};
}

// 2^e for the integer e of a result within the exponent bounds above (a normal double).
inline double PowerOfTwo(int e) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(1023 + e) << 52);
}

}  // namespace power_steps

}  // namespace
}  // namespace huewright
