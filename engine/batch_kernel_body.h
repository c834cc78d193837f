#pragma once

// The batch kernel: the engine's pipeline over the processor's native vector of floats. Included by one source
// per instruction set, each built with its own flags; everything here has internal linkage, so the builds never
// share a function.

#include <cstddef>

#include <immintrin.h>

#include "engine/eval_channels.h"
#include "engine/lanes.h"

// Inlining every stage into the one loop body keeps the lanes in registers; sanitizer builds leave it out, as
// instrumented code inlined that deep takes the compiler many minutes.
#ifdef HUEWRIGHT_FLATTEN_LANES
#define LANES_FLATTEN __attribute__((flatten))
#else
#define LANES_FLATTEN
#endif

namespace huewright::lanes {
namespace {

using Lanes = stdx::native_simd<float>;
inline constexpr std::size_t kLaneCount = Lanes::size();

// kLaneCount colours from memory into lanes and back: a transpose of 4 x kLaneCount floats, done with the
// instruction set's shuffles where this build has them.
static_assert(sizeof(AColor) == 4 * sizeof(float), "an AColor is its four floats, r, g, b, a");

ColorOf<Lanes> Load(const AColor* colors) {
#if defined(__AVX2__) && !defined(__AVX512F__)
  static_assert(kLaneCount == 8);
  const float* f = reinterpret_cast<const float*>(colors);  // read by the intrinsics, which may alias
  // Colours i and i + 4 side by side, then a 4 x 4 transpose within each half.
  const __m256 t0 = _mm256_loadu2_m128(f + 16, f + 0);
  const __m256 t1 = _mm256_loadu2_m128(f + 20, f + 4);
  const __m256 t2 = _mm256_loadu2_m128(f + 24, f + 8);
  const __m256 t3 = _mm256_loadu2_m128(f + 28, f + 12);
  const __m256 rg01 = _mm256_unpacklo_ps(t0, t1);
  const __m256 ba01 = _mm256_unpackhi_ps(t0, t1);
  const __m256 rg23 = _mm256_unpacklo_ps(t2, t3);
  const __m256 ba23 = _mm256_unpackhi_ps(t2, t3);
  return {Lanes(_mm256_shuffle_ps(rg01, rg23, _MM_SHUFFLE(1, 0, 1, 0))),
          Lanes(_mm256_shuffle_ps(rg01, rg23, _MM_SHUFFLE(3, 2, 3, 2))),
          Lanes(_mm256_shuffle_ps(ba01, ba23, _MM_SHUFFLE(1, 0, 1, 0))),
          Lanes(_mm256_shuffle_ps(ba01, ba23, _MM_SHUFFLE(3, 2, 3, 2)))};
#elif defined(__SSE2__) && !defined(__AVX__)
  static_assert(kLaneCount == 4);
  const float* f = reinterpret_cast<const float*>(colors);
  __m128 r = _mm_loadu_ps(f), g = _mm_loadu_ps(f + 4), b = _mm_loadu_ps(f + 8), a = _mm_loadu_ps(f + 12);
  _MM_TRANSPOSE4_PS(r, g, b, a);
  return {Lanes(r), Lanes(g), Lanes(b), Lanes(a)};
#else
  return {Lanes([&](auto i) { return colors[i].r; }), Lanes([&](auto i) { return colors[i].g; }),
          Lanes([&](auto i) { return colors[i].b; }), Lanes([&](auto i) { return colors[i].a; })};
#endif
}

void Store(const ColorOf<Lanes>& c, AColor* colors) {
#if defined(__AVX2__) && !defined(__AVX512F__)
  float* f = reinterpret_cast<float*>(colors);  // written by the intrinsics, which may alias
  const __m256 r = static_cast<__m256>(c.r), g = static_cast<__m256>(c.g);
  const __m256 b = static_cast<__m256>(c.b), a = static_cast<__m256>(c.a);
  const __m256 rg01 = _mm256_unpacklo_ps(r, g);
  const __m256 rg23 = _mm256_unpackhi_ps(r, g);
  const __m256 ba01 = _mm256_unpacklo_ps(b, a);
  const __m256 ba23 = _mm256_unpackhi_ps(b, a);
  _mm256_storeu2_m128(f + 16, f + 0, _mm256_shuffle_ps(rg01, ba01, _MM_SHUFFLE(1, 0, 1, 0)));
  _mm256_storeu2_m128(f + 20, f + 4, _mm256_shuffle_ps(rg01, ba01, _MM_SHUFFLE(3, 2, 3, 2)));
  _mm256_storeu2_m128(f + 24, f + 8, _mm256_shuffle_ps(rg23, ba23, _MM_SHUFFLE(1, 0, 1, 0)));
  _mm256_storeu2_m128(f + 28, f + 12, _mm256_shuffle_ps(rg23, ba23, _MM_SHUFFLE(3, 2, 3, 2)));
#elif defined(__SSE2__) && !defined(__AVX__)
  float* f = reinterpret_cast<float*>(colors);
  __m128 r = static_cast<__m128>(c.r), g = static_cast<__m128>(c.g);
  __m128 b = static_cast<__m128>(c.b), a = static_cast<__m128>(c.a);
  _MM_TRANSPOSE4_PS(r, g, b, a);
  _mm_storeu_ps(f, r);
  _mm_storeu_ps(f + 4, g);
  _mm_storeu_ps(f + 8, b);
  _mm_storeu_ps(f + 12, a);
#else
  for (std::size_t i = 0; i < kLaneCount; ++i) colors[i] = {c.r[i], c.g[i], c.b[i], c.a[i]};
#endif
}

// The pipeline runs stage by stage over a tile of vectors held in a small buffer (6 KB with AVX2, in the
// first-level cache). A whole pass over one vector has more live values than the registers hold, and its steps
// wait on each other; one stage over the tile keeps only its own values live, and the processor overlaps the
// chains of consecutive vectors. Tiles of 8 to 64 vectors ran alike.
inline constexpr std::size_t kTileVectors = 16;

// vectors (1 to kTileVectors) vectors of samples; the foregrounds are read only where the channel settings use
// them.
LANES_FLATTEN void EvalTile(const AColor* background, const AColor* foreground, const AColor* foregroundB,
                            std::size_t vectors, const PreparedGrade& grade, AColor* out) {
  GradeState<Lanes> tile[kTileVectors];
  for (std::size_t t = 0; t < vectors; ++t) {
    const std::size_t at = t * kLaneCount;
    const ColorOf<Lanes> back = Load(background + at);
    tile[t].background = back;
    tile[t].work = grade.channelsPassBackground
                       ? back
                       : CombineInputs(back, Load(foreground + at), Load(foregroundB + at), grade);
  }
  GradeStages<Lanes>([&](auto&& step) { for (std::size_t t = 0; t < vectors; ++t) step(tile[t]); }, grade);
  for (std::size_t t = 0; t < vectors; ++t) Store(tile[t].work, out + t * kLaneCount);
}

// Evaluates count samples, count a multiple of kLaneCount.
void EvalRun(const AColor* background, const AColor* foreground, const AColor* foregroundB, std::size_t count,
             const PreparedGrade& grade, AColor* out) {
  constexpr std::size_t kTileSamples = kTileVectors * kLaneCount;
  for (std::size_t i = 0; i < count; i += kTileSamples) {
    const std::size_t vectors = count - i < kTileSamples ? (count - i) / kLaneCount : kTileVectors;
    EvalTile(background + i, foreground + i, foregroundB + i, vectors, grade, out + i);
  }
}

}  // namespace
}  // namespace huewright::lanes
