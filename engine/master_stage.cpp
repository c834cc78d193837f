#include "engine/master_stage.h"

#include "engine/tone_helpers.h"

namespace huewright {

void ApplyMasterAdjustments(AColor& workColor, const PreparedGrade& grade) {
  const MasterAdjustments& m = grade.master;
  if (!m.acts) return;
  workColor = ApplyTintStep(workColor, {.hue = m.tintHue,
                                         .saturationScale = m.saturation,
                                         .weight = m.strength,
                                         .hueOffset = m.hueOffset,
                                         .turnsHue = true});
  // A multiplier of exactly 1 still takes the trip through HLS.
  if (m.desaturates) {
    workColor = DesaturateToLuma(workColor, m.saturation);
  } else {
    workColor = ScaleSaturationHls(workColor, m.saturation);
  }
}

void ApplyMasterAdjustments(AColor& workColor, const ShadingParams& params) {
  ApplyMasterAdjustments(workColor, PrepareGrade(params));
}

}  // namespace huewright
