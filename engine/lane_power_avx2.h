#pragma once

// The power over eight float lanes with AVX2 and fused multiply-add, for an exponent without a shortcut. Its
// operations are not the scalar power's: it only has to tell the correctly rounded result, which is one float
// whatever computes it. Tables of eight floats live in registers and are read with one permute for all lanes;
// 2^t needs no table (its scale is built with integer operations). A lane whose result lies too near a rounding
// boundary takes the scalar power, and so does a base that is subnormal or not a number.

#include <immintrin.h>

#include <cstdint>
#include <iterator>
#include <limits>

#include "engine/power.h"
#include "engine/power_exponent.h"
#include "engine/power_tables.h"

#if !defined(__AVX2__) || !defined(__FMA__)
#error "engine/lane_power_avx2.h needs AVX2 and fused multiply-add"
#endif

namespace huewright::lanes {
namespace {
namespace avx2_power {

namespace tables = power_tables;
static_assert(std::size(tables::kLaneLog2Series) == 8 && std::size(tables::kLaneExp2Series) == 9,
              "the series below are written for these degrees");

// Both ends of the error's interval rounded to float. Where they are equal the result, which lies between them,
// rounds to the same float, so the low end stands for it.
struct Bounds {
  __m128 low;
  __m128 high;
};

// Four lanes of the computation in doubles: 2^(y log2 x) with a relative error below |t| a + b (t = y log2 x),
// rounded to float from both ends of that interval.
[[gnu::always_inline]] inline Bounds FourLanes(__m128 z, __m128 inverse, __m128 logHigh, __m128 logLow, __m128i exponent,
                                               __m256d y) {
  const double* c = tables::kLaneLog2Series;
  const __m256d r = _mm256_fmadd_pd(_mm256_cvtps_pd(z), _mm256_cvtps_pd(inverse), _mm256_set1_pd(-1.0));  // exact
  const __m256d tableLog =
      _mm256_add_pd(_mm256_add_pd(_mm256_cvtepi32_pd(exponent), _mm256_cvtps_pd(logHigh)), _mm256_cvtps_pd(logLow));
  // log2(1 + r) = r q(r), q by Estrin's scheme: the chain of dependent operations is what the lanes wait on.
  const __m256d r2 = _mm256_mul_pd(r, r);
  const __m256d r4 = _mm256_mul_pd(r2, r2);
  const __m256d q01 = _mm256_fmadd_pd(_mm256_set1_pd(c[1]), r, _mm256_set1_pd(c[0]));
  const __m256d q23 = _mm256_fmadd_pd(_mm256_set1_pd(c[3]), r, _mm256_set1_pd(c[2]));
  const __m256d q45 = _mm256_fmadd_pd(_mm256_set1_pd(c[5]), r, _mm256_set1_pd(c[4]));
  const __m256d q67 = _mm256_fmadd_pd(_mm256_set1_pd(c[7]), r, _mm256_set1_pd(c[6]));
  const __m256d q = _mm256_fmadd_pd(_mm256_fmadd_pd(q67, r2, q45), r4, _mm256_fmadd_pd(q23, r2, q01));
  __m256d t = _mm256_fmadd_pd(_mm256_mul_pd(r, y), q, _mm256_mul_pd(tableLog, y));
  // Beyond these ends the result is infinity or zero however far beyond; both bounds round there.
  t = _mm256_max_pd(_mm256_min_pd(t, _mm256_set1_pd(129.0)), _mm256_set1_pd(-151.0));

  // t = k + f, k the nearest integer (ties to even either way). Adding 1.5 * 2^52 leaves k in the low bits, which
  // shifted into the exponent field and added to 2^f's bits multiply it by 2^k.
  const __m256d f = _mm256_sub_pd(t, _mm256_round_pd(t, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));  // exact
  const __m256i scale = _mm256_slli_epi64(_mm256_castpd_si256(_mm256_add_pd(t, _mm256_set1_pd(0x1.8p52))), 52);
  const double* d = tables::kLaneExp2Series;
  const __m256d f2 = _mm256_mul_pd(f, f);
  const __m256d f4 = _mm256_mul_pd(f2, f2);
  const __m256d p01 = _mm256_fmadd_pd(_mm256_set1_pd(d[1]), f, _mm256_set1_pd(d[0]));
  const __m256d p23 = _mm256_fmadd_pd(_mm256_set1_pd(d[3]), f, _mm256_set1_pd(d[2]));
  const __m256d p45 = _mm256_fmadd_pd(_mm256_set1_pd(d[5]), f, _mm256_set1_pd(d[4]));
  const __m256d p67 = _mm256_fmadd_pd(_mm256_set1_pd(d[7]), f, _mm256_set1_pd(d[6]));
  const __m256d p0123 = _mm256_fmadd_pd(p23, f2, p01);
  const __m256d p4567 = _mm256_fmadd_pd(p67, f2, p45);
  const __m256d p = _mm256_fmadd_pd(_mm256_fmadd_pd(_mm256_set1_pd(d[8]), f4, p4567), f4, p0123);
  const __m256d value = _mm256_castsi256_pd(_mm256_add_epi64(_mm256_castpd_si256(p), scale));  // a normal double

  const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), t);
  const __m256d error = _mm256_fmadd_pd(magnitude, _mm256_set1_pd(tables::kLaneErrorPerUnitExponent),
                                        _mm256_set1_pd(tables::kLaneErrorFloor));
  const __m256d margin = _mm256_mul_pd(value, error);
  return {_mm256_cvtpd_ps(_mm256_sub_pd(value, margin)), _mm256_cvtpd_ps(_mm256_add_pd(value, margin))};
}

// Lanes the common case leaves: zeros and infinities from the exponent's prepared results, negative bases by
// the exponent's parity, and the scalar power for undecided results, subnormal bases and not-a-numbers.
[[gnu::noinline]] inline __m256 OtherLanes(__m256 x, __m256 low, __m256 high, const PowerExponent& exponent) {
  const __m256i bits = _mm256_castps_si256(x);
  const __m256i magnitude = _mm256_and_si256(bits, _mm256_set1_epi32(0x7fffffff));
  const __m256 zero = _mm256_castsi256_ps(_mm256_cmpeq_epi32(magnitude, _mm256_setzero_si256()));
  const __m256 infinite = _mm256_castsi256_ps(_mm256_cmpeq_epi32(magnitude, _mm256_set1_epi32(0x7f800000)));
  const __m256 normal = _mm256_castsi256_ps(
      _mm256_cmpgt_epi32(_mm256_set1_epi32(-0x01000000), _mm256_add_epi32(magnitude, _mm256_set1_epi32(0x7f800000))));
  __m256 result = _mm256_blendv_ps(low, _mm256_set1_ps(exponent.zeroResult), zero);
  result = _mm256_blendv_ps(result, _mm256_set1_ps(exponent.infinityResult), infinite);
  result = _mm256_or_ps(result, _mm256_and_ps(x, _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int>(exponent.oddSign)))));
  const __m256 negative = _mm256_castsi256_ps(bits);  // blendv reads the sign bit
  if (exponent.negativeIsNaN)
    result = _mm256_blendv_ps(result, _mm256_set1_ps(std::numeric_limits<float>::quiet_NaN()), _mm256_and_ps(negative, normal));
  const __m256 settled =
      _mm256_or_ps(_mm256_or_ps(zero, infinite), _mm256_and_ps(normal, _mm256_cmp_ps(low, high, _CMP_EQ_OQ)));
  int scalar = ~_mm256_movemask_ps(settled) & 0xff;
  if (scalar == 0) return result;
  alignas(32) float bases[8], results[8];
  _mm256_store_ps(bases, x);
  _mm256_store_ps(results, result);
  for (; scalar != 0; scalar &= scalar - 1) {
    const int i = __builtin_ctz(static_cast<unsigned>(scalar));
    results[i] = huewright::Power(bases[i], exponent.y);
  }
  return _mm256_load_ps(results);
}

// The common case's result for eight lanes, and which lanes it settles.
struct Lanes8 {
  __m256 low;   // the result, in the lanes decided
  __m256 high;
  __m256 decided;
};

[[gnu::always_inline]] inline Lanes8 CommonCase(__m256 x, __m256d y) {
  const __m256i bits = _mm256_castps_si256(x);
  const __m256i magnitude = _mm256_and_si256(bits, _mm256_set1_epi32(0x7fffffff));
  // |x| = 2^e z, z in the table's range; the interval's index is the low three bits of e * 8 + index, the only
  // bits the permutes read.
  const __m256i shifted = _mm256_sub_epi32(magnitude, _mm256_set1_epi32(static_cast<int>(tables::kLaneReducedOffset)));
  const __m256i index = _mm256_srai_epi32(shifted, 20);
  const __m256i e = _mm256_srai_epi32(shifted, 23);
  const __m256 z = _mm256_castsi256_ps(
      _mm256_sub_epi32(magnitude, _mm256_and_si256(shifted, _mm256_set1_epi32(static_cast<int>(0xff800000u)))));
  const __m256 inverse = _mm256_permutevar8x32_ps(_mm256_load_ps(tables::kLaneInverse), index);
  const __m256 logHigh = _mm256_permutevar8x32_ps(_mm256_load_ps(tables::kLaneLogHigh), index);
  const __m256 logLow = _mm256_permutevar8x32_ps(_mm256_load_ps(tables::kLaneLogLow), index);
  const Bounds lower = FourLanes(_mm256_castps256_ps128(z), _mm256_castps256_ps128(inverse), _mm256_castps256_ps128(logHigh),
                                 _mm256_castps256_ps128(logLow), _mm256_castsi256_si128(e), y);
  const Bounds upper = FourLanes(_mm256_extractf128_ps(z, 1), _mm256_extractf128_ps(inverse, 1),
                                 _mm256_extractf128_ps(logHigh, 1), _mm256_extractf128_ps(logLow, 1),
                                 _mm256_extracti128_si256(e, 1), y);
  const __m256 low = _mm256_set_m128(upper.low, lower.low);
  const __m256 high = _mm256_set_m128(upper.high, lower.high);
  // Positive normal bases: bits + 0x7f800000 wraps below -2^24 exactly for bits in [2^23, 0x7f800000).
  const __m256 positiveNormal = _mm256_castsi256_ps(
      _mm256_cmpgt_epi32(_mm256_set1_epi32(-0x01000000), _mm256_add_epi32(bits, _mm256_set1_epi32(0x7f800000))));
  return {low, high, _mm256_and_ps(_mm256_cmp_ps(low, high, _CMP_EQ_OQ), positiveNormal)};
}

[[gnu::always_inline]] inline __m256 Finish(__m256 x, const Lanes8& common, const PowerExponent& exponent) {
  if (_mm256_movemask_ps(common.decided) == 0xff) [[likely]]
    return common.low;
  return OtherLanes(x, common.low, common.high, exponent);
}

// x^y for every lane, y finite and not zero.
[[gnu::always_inline]] inline __m256 Power(__m256 x, const PowerExponent& exponent) {
  return Finish(x, CommonCase(x, _mm256_set1_pd(static_cast<double>(exponent.y))), exponent);
}

// Three vectors to one exponent: one stretch of code with no branch between their chains, so that they
// interleave, and one test for the common case of all 24 lanes settled.
[[gnu::always_inline]] inline void PowerOfThree(__m256& a, __m256& b, __m256& c, const PowerExponent& exponent) {
  const __m256d y = _mm256_set1_pd(static_cast<double>(exponent.y));
  const Lanes8 ka = CommonCase(a, y);
  const Lanes8 kb = CommonCase(b, y);
  const Lanes8 kc = CommonCase(c, y);
  const __m256 all = _mm256_and_ps(_mm256_and_ps(ka.decided, kb.decided), kc.decided);
  if (_mm256_movemask_ps(all) == 0xff) [[likely]] {
    a = ka.low;
    b = kb.low;
    c = kc.low;
    return;
  }
  a = Finish(a, ka, exponent);
  b = Finish(b, kb, exponent);
  c = Finish(c, kc, exponent);
}

// Two vectors, each to its own exponent: as PowerOfThree, one stretch with no branch between the chains.
[[gnu::always_inline]] inline void PowerOfPair(__m256& a, const PowerExponent& ea, __m256& b, const PowerExponent& eb) {
  const Lanes8 ka = CommonCase(a, _mm256_set1_pd(static_cast<double>(ea.y)));
  const Lanes8 kb = CommonCase(b, _mm256_set1_pd(static_cast<double>(eb.y)));
  if (_mm256_movemask_ps(_mm256_and_ps(ka.decided, kb.decided)) == 0xff) [[likely]] {
    a = ka.low;
    b = kb.low;
    return;
  }
  a = Finish(a, ka, ea);
  b = Finish(b, kb, eb);
}

}  // namespace avx2_power
}  // namespace
}  // namespace huewright::lanes
