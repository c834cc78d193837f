#pragma once

// The power over lanes, one exponent for every lane, giving the scalar power's bits in every lane. Exponents with
// an exact shortcut (2, 1/2, -1) take it. On 256-bit vectors with fused multiply-add the kernel of
// engine/lane_power_avx2.h computes the rest; other vectors do the scalar power's own operations on a lane type
// of doubles, reading table entries lane by lane with scalar loads (they beat gathers). Either way a lane whose
// result lies too near a rounding boundary takes the scalar power, as do the bases the lanes do not handle.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <experimental/simd>
#include <limits>

#include "engine/power.h"
#include "engine/power_exponent.h"
#include "engine/power_steps.h"
#include "engine/power_tables.h"

#if defined(__AVX2__) && defined(__FMA__)
#include "engine/lane_power_avx2.h"
#endif

// Internal linkage, as for every lane function: each instruction set's build keeps its own copy.
namespace huewright::lanes {
namespace {

#if defined(__AVX2__) && defined(__FMA__)
// Vectors of eight floats, which the AVX2 kernel takes as they are.
template <class V>
inline constexpr bool kAvx2Floats = sizeof(V) == sizeof(__m256) && V::size() == 8;
#endif

// The scalar power's fast path over lanes of doubles, y finite and not zero.
template <class V>
V PowerInDoubles(const V& x, float y) {
  namespace stdx = std::experimental;
  namespace steps = huewright::power_steps;
  using Doubles = stdx::rebind_simd_t<double, V>;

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

template <class V>
V Power(const V& x, const PowerExponent& exponent) {
  switch (exponent.kind) {
    case PowerExponent::Kind::kSquare: return x * x;
    case PowerExponent::Kind::kSquareRoot:
      return SquareRootPower(x, [](const auto& pick, const V& a, const V& b) {
        V result = b;
        std::experimental::where(pick, result) = a;
        return result;
      });
    case PowerExponent::Kind::kReciprocal: return 1.0f / x;
    case PowerExponent::Kind::kSetting:  // y zero, infinite or not a number: a setting, never on the hot path
      return V([&](auto i) { return huewright::Power(x[i], exponent.y); });
    case PowerExponent::Kind::kGeneral: break;
  }
#if defined(__AVX2__) && defined(__FMA__)
  if constexpr (kAvx2Floats<V>) {
    return V(avx2_power::Power(static_cast<__m256>(x), exponent));
  } else
#endif
  {
    return PowerInDoubles(x, exponent.y);
  }
}

// Three vectors to one exponent (a colour's channels): the same bits as three calls.
template <class V>
void PowerOfThree(V& a, V& b, V& c, const PowerExponent& exponent) {
#if defined(__AVX2__) && defined(__FMA__)
  if constexpr (kAvx2Floats<V>) {
    if (exponent.kind == PowerExponent::Kind::kGeneral) {
      __m256 ra = static_cast<__m256>(a), rb = static_cast<__m256>(b), rc = static_cast<__m256>(c);
      avx2_power::PowerOfThree(ra, rb, rc, exponent);
      a = V(ra);
      b = V(rb);
      c = V(rc);
      return;
    }
  }
#endif
  a = Power(a, exponent);
  b = Power(b, exponent);
  c = Power(c, exponent);
}

// Two vectors, each to its own exponent: the same bits as two calls.
template <class V>
void PowerOfPair(V& a, const PowerExponent& ea, V& b, const PowerExponent& eb) {
#if defined(__AVX2__) && defined(__FMA__)
  if constexpr (kAvx2Floats<V>) {
    if (ea.kind == PowerExponent::Kind::kGeneral && eb.kind == PowerExponent::Kind::kGeneral) {
      __m256 ra = static_cast<__m256>(a), rb = static_cast<__m256>(b);
      avx2_power::PowerOfPair(ra, ea, rb, eb);
      a = V(ra);
      b = V(rb);
      return;
    }
  }
#endif
  a = Power(a, ea);
  b = Power(b, eb);
}

template <class V>
V Power(const V& x, float y) {
  return Power(x, PowerExponent::Of(y));
}

}  // namespace
}  // namespace huewright::lanes
