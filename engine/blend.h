#pragma once

#include "engine/color.h"
#include "engine/color_of.h"
#include "engine/prepared_grade.h"
#include "engine/shading_params.h"

// The final mix of the engine's result with the background, alpha included.

namespace huewright {

// workColor × blend + background × (1 − blend) when blend < 1; otherwise (1 or more, not-a-number) unchanged.
void ApplyBlend(AColor& workColor, const AColor& background, const PreparedGrade& grade);
void ApplyBlend(AColor& workColor, const AColor& background, const ShadingParams& params);

namespace lanes {
namespace {

template <class V>
inline void ApplyBlend(ColorOf<V>& c, const ColorOf<V>& background, const PreparedGrade& grade) {
  if (!grade.blend.acts) return;
  c = c * V(grade.blend.weight) + background * V(grade.blend.backgroundWeight);
}

}  // namespace
}  // namespace lanes
}  // namespace huewright
