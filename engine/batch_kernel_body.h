#pragma once

// The batch kernel: the engine's pipeline over the processor's native vector of floats. Included by one source
// per instruction set, each built with its own flags; everything here has internal linkage, so the builds never
// share a function.

#include <cstddef>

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

ColorOf<Lanes> Load(const AColor* colors) {
  return {Lanes([&](auto i) { return colors[i].r; }), Lanes([&](auto i) { return colors[i].g; }),
          Lanes([&](auto i) { return colors[i].b; }), Lanes([&](auto i) { return colors[i].a; })};
}

void Store(const ColorOf<Lanes>& c, AColor* colors) {
  for (std::size_t i = 0; i < kLaneCount; ++i) colors[i] = {c.r[i], c.g[i], c.b[i], c.a[i]};
}

LANES_FLATTEN void EvalLanes(const AColor* background, const AColor* foreground, const AColor* foregroundB,
                             const PreparedGrade& grade, AColor* out) {
  Store(EvalStages(Load(background), Load(foreground), Load(foregroundB), grade), out);
}

// Evaluates count samples, count a multiple of kLaneCount.
void EvalRun(const AColor* background, const AColor* foreground, const AColor* foregroundB, std::size_t count,
             const PreparedGrade& grade, AColor* out) {
  for (std::size_t i = 0; i < count; i += kLaneCount) {
    EvalLanes(background + i, foreground + i, foregroundB + i, grade, out + i);
  }
}

}  // namespace
}  // namespace huewright::lanes
