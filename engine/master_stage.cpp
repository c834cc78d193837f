#include "engine/master_stage.h"

#include <cmath>

#include "engine/color_conversions.h"
#include "engine/exact_tests.h"
#include "engine/range_stages.h"
#include "engine/tone_helpers.h"

namespace huewright {

void ApplyMasterAdjustments(AColor& workColor, const ShadingParams& params) {
  const float strength = params.masterTintStrength;
  const float saturation = params.satMultMaster;
  const float hueOffset = params.hueOffsetMaster;
  if (TintSettingsNeutral(strength, saturation, hueOffset)) return;

  workColor = ApplyTintStep(workColor, {.hue = params.masterTintValue,
                                         .saturationScale = saturation,
                                         .weight = strength,
                                         .hueOffset = hueOffset,
                                         .turnsHue = true});

  // A multiplier of exactly 1 still takes the trip through HLS.
  if (saturation < 1.0f) {
    workColor = DesaturateToLuma(workColor, saturation);
  } else {
    workColor = ScaleSaturationHls(workColor, saturation);
  }
}

}  // namespace huewright
