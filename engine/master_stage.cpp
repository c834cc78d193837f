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

  const float lum0 = TintLuminance(workColor);
  const float entryLightness = HlsLightness(workColor);
  const AColor tint = HsvToRgb(
      {LimitTintHue(params.masterTintValue), ((1.0f - entryLightness) * 2.0f) * saturation, lum0, workColor.a});
  workColor = tint * strength + workColor * (1.0f - strength);
  const float lum1 = TintLuminance(workColor);
  AColor hsv = RgbToHsv(workColor);
  hsv.b = hsv.b + std::abs(lum1 - lum0);
  hsv.r = WrapHue(hsv.r + hueOffset);
  workColor = HsvToRgb(hsv);

  // A multiplier of exactly 1 still takes the trip through HLS.
  if (saturation < 1.0f) {
    workColor = DesaturateToLuma(workColor, saturation);
  } else {
    workColor = ScaleSaturationHls(workColor, saturation);
  }
}

}  // namespace huewright
