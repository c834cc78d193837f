#pragma once

#include "engine/color.h"
#include "engine/color_of.h"
#include "engine/prepared_grade.h"
#include "engine/shading_params.h"
#include "engine/tone_helpers.h"

// Master tint, hue offset and saturation multiplier over the whole colour.

namespace huewright {

void ApplyMasterAdjustments(AColor& workColor, const PreparedGrade& grade);
void ApplyMasterAdjustments(AColor& workColor, const ShadingParams& params);

namespace lanes {
namespace {

// The stage's two parts, its tint step and its saturation, which the batch kernels run each over a whole tile
// before the next; both only when m.acts.
template <class V>
inline TintStepOf<V> MasterTintStep(const MasterAdjustments& m) {
  return {.hue = m.tintHue, .saturationScale = m.saturation, .weight = V(m.strength), .hueOffset = m.hueOffset,
          .turnsHue = true};
}
template <class V>
inline void ApplyMasterTint(ColorOf<V>& c, const MasterAdjustments& m) {
  c = ApplyTintStep(c, MasterTintStep<V>(m));
}
template <class V>
inline void ApplyMasterSaturation(ColorOf<V>& c, const MasterAdjustments& m) {
  // A multiplier of exactly 1 still takes the trip through HLS.
  c = m.desaturates ? DesaturateToLuma(c, V(m.saturation)) : ScaleSaturationHls(c, V(m.saturation));
}

template <class V>
inline void ApplyMasterAdjustments(ColorOf<V>& c, const PreparedGrade& grade) {
  const MasterAdjustments& m = grade.master;
  if (!m.acts) return;
  ApplyMasterTint(c, m);
  ApplyMasterSaturation(c, m);
}

}  // namespace
}  // namespace lanes
}  // namespace huewright
