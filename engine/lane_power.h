#pragma once

// The power over lanes, one exponent for every lane: the same operations as the scalar power (engine/power.cpp)
// on a lane type of doubles, so an accepted lane holds the scalar result's bits. Table entries are read lane by
// lane with scalar loads (on AVX2 they beat gathers); a lane whose result lies too near a rounding boundary, or
// whose base is not positive and finite, or whose result lies beyond the float range, takes the scalar power.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <experimental/simd>
#include <limits>

#include "engine/power.h"
#include "engine/power_steps.h"
#include "engine/power_tables.h"

// Internal linkage, as for every lane function: each instruction set's build keeps its own copy.
namespace huewright::lanes {
namespace {

template <class V>
V Power(const V& x, float y) {
  namespace stdx = std::experimental;
  namespace steps = huewright::power_steps;
  using Doubles = stdx::rebind_simd_t<double, V>;

  const std::uint32_t yMagnitude = std::bit_cast<std::uint32_t>(y) & 0x7fffffffu;
  if (yMagnitude - 1u >= 0x7f7fffffu) {  // y zero, infinite or not a number: a setting, never on the hot path
    return V([&](auto i) { return huewright::Power(x[i], y); });
  }

  // The reduction on the float bits, in lanes; only the table reads go lane by lane.
  using Ints = stdx::rebind_simd_t<std::int32_t, V>;
  namespace proposed = stdx::__proposed;
  Ints bits = proposed::simd_bit_cast<Ints>(x);
  const auto other = bits <= 0 || bits >= 0x7f800000;  // not positive and finite: computed as 1 here
  stdx::where(other, bits) = 0x3f800000;
  Ints exponent = 0;
  const auto subnormal = bits < 0x00800000;
  if (stdx::any_of(subnormal)) {  // scaled into the normal range first (exact)
    stdx::where(subnormal, bits) = proposed::simd_bit_cast<Ints>(x * 0x1p23f);
    stdx::where(subnormal, exponent) = -23;
  }
  const Ints shifted = bits - static_cast<std::int32_t>(power_tables::kReducedOffset);
  exponent += shifted >> 23;
  const Ints index = (shifted >> 16) & (power_tables::kLogSize - 1);
  const V z = proposed::simd_bit_cast<V>(Ints(bits - (shifted & static_cast<std::int32_t>(0xff800000u))));
  const Doubles inverse([&](auto i) { return power_tables::kLog[index[i]].inverse; });
  const Doubles tableLogHigh([&](auto i) { return power_tables::kLog[index[i]].log_hi; });
  const Doubles r = stdx::static_simd_cast<Doubles>(z) * inverse - 1.0;
  const Doubles tableLog = stdx::static_simd_cast<Doubles>(exponent) + tableLogHigh;
  const Doubles t = Doubles(static_cast<double>(y)) * (tableLog + steps::Log2OfOnePlus(r));
  const auto overflows = t > steps::kOverflowExponent;
  const auto underflows = t < steps::kUnderflowExponent;
  Doubles bounded = t;
  stdx::where(overflows || underflows, bounded) = 0.0;
  const Doubles steps128 = (bounded * 128.0 + steps::kRoundShift) - steps::kRoundShift;
  const Doubles f = bounded - steps128 * (1.0 / 128.0);
  const auto j = stdx::static_simd_cast<stdx::rebind_simd_t<std::int32_t, Doubles>>(steps128);
  const Doubles twoTo([&](auto i) { return steps::PowerOfTwo(j[i] >> 7); });
  const Doubles tableExp2([&](auto i) { return power_tables::kExp2[j[i] & (power_tables::kExp2Size - 1)].hi; });
  Doubles value = twoTo * (tableExp2 * steps::Exp2OfFraction(f));
  // A result beyond the float range's ends (infinity or zero, rare in a grade) is marked undecided by a
  // not-a-number, so that the scalar power gives it.
  stdx::where(overflows || underflows, value) = std::numeric_limits<double>::quiet_NaN();
  const Doubles error = value * ((stdx::abs(bounded) + 1.0) * steps::kErrorPerUnitExponent);
  const V low = stdx::static_simd_cast<V>(Doubles(value - error));
  const auto undecided = !(low == stdx::static_simd_cast<V>(Doubles(value + error)));
  const auto notPositiveFinite = !(x > 0.0f && x < std::numeric_limits<float>::infinity());
  if (stdx::none_of(undecided || notPositiveFinite)) return low;

  // The rare lanes the fast path leaves, and bases of every other kind, take the scalar power.
  const auto scalar = undecided || notPositiveFinite;
  return V([&](auto i) { return scalar[i] ? huewright::Power(x[i], y) : low[i]; });
}

}  // namespace
}  // namespace huewright::lanes
