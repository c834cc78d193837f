#pragma once

// The power over lanes, one exponent for every lane: the same operations as the scalar power (engine/power.cpp)
// on a lane type of doubles, so an accepted lane holds the scalar result's bits. Table entries are read lane by
// lane with scalar loads (on AVX2 they beat gathers); a lane whose result lies too near a rounding boundary, or
// whose base is not positive and finite, takes the scalar power.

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
  constexpr std::size_t kCount = V::size();
  alignas(64) float bases[kCount];
  x.copy_to(bases, stdx::element_aligned);
  alignas(64) float results[kCount];

  const std::uint32_t yMagnitude = std::bit_cast<std::uint32_t>(y) & 0x7fffffffu;
  if (yMagnitude - 1u >= 0x7f7fffffu) {  // y zero, infinite or not a number: a setting, never on the hot path
    for (std::size_t i = 0; i < kCount; ++i) results[i] = huewright::Power(bases[i], y);
    return V(results, stdx::element_aligned);
  }

  alignas(64) double reducedZ[kCount];
  alignas(64) double inverses[kCount];
  alignas(64) double tableLogs[kCount];
  bool anyOther = false;
  for (std::size_t i = 0; i < kCount; ++i) {
    std::uint32_t bits = std::bit_cast<std::uint32_t>(bases[i]);
    if (bits - 1u >= 0x7f7fffffu) {  // not positive and finite: computed as 1 here, then by the scalar power
      anyOther = true;
      bits = 0x3f800000u;
    }
    const steps::Reduced reduced = steps::Reduce(bits);
    const power_tables::LogEntry& entry = power_tables::kLog[reduced.index];
    reducedZ[i] = static_cast<double>(reduced.z);
    inverses[i] = entry.inverse;
    tableLogs[i] = static_cast<double>(reduced.exponent) + entry.log_hi;
  }
  const Doubles r = Doubles(reducedZ, stdx::element_aligned) * Doubles(inverses, stdx::element_aligned) - 1.0;
  const Doubles t = Doubles(static_cast<double>(y)) *
                    (Doubles(tableLogs, stdx::element_aligned) + steps::Log2OfOnePlus(r));
  const auto overflows = t > steps::kOverflowExponent;
  const auto underflows = t < steps::kUnderflowExponent;
  Doubles bounded = t;
  stdx::where(overflows || underflows, bounded) = 0.0;
  const Doubles steps128 = (bounded * 128.0 + steps::kRoundShift) - steps::kRoundShift;
  const Doubles f = bounded - steps128 * (1.0 / 128.0);

  alignas(64) double stepCounts[kCount];
  steps128.copy_to(stepCounts, stdx::element_aligned);
  alignas(64) double twoTo[kCount];
  alignas(64) double tableExp2[kCount];
  for (std::size_t i = 0; i < kCount; ++i) {
    const int j = static_cast<int>(stepCounts[i]);
    twoTo[i] = steps::PowerOfTwo(j >> 7);
    tableExp2[i] = power_tables::kExp2[j & (power_tables::kExp2Size - 1)].hi;
  }
  const Doubles value = Doubles(twoTo, stdx::element_aligned) *
                        (Doubles(tableExp2, stdx::element_aligned) * steps::Exp2OfFraction(f));
  const Doubles error = value * ((stdx::abs(bounded) + 1.0) * steps::kErrorPerUnitExponent);
  Doubles lowEnd = value - error;
  Doubles highEnd = value + error;
  stdx::where(overflows, lowEnd) = std::numeric_limits<double>::infinity();
  stdx::where(overflows, highEnd) = std::numeric_limits<double>::infinity();
  stdx::where(underflows, lowEnd) = 0.0;
  stdx::where(underflows, highEnd) = 0.0;
  const V low = stdx::static_simd_cast<V>(lowEnd);
  const auto undecided = low != stdx::static_simd_cast<V>(highEnd);
  if (!anyOther && stdx::none_of(undecided)) return low;

  low.copy_to(results, stdx::element_aligned);
  for (std::size_t i = 0; i < kCount; ++i) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(bases[i]);
    if (undecided[i] || bits - 1u >= 0x7f7fffffu) results[i] = huewright::Power(bases[i], y);
  }
  return V(results, stdx::element_aligned);
}

}  // namespace
}  // namespace huewright::lanes
