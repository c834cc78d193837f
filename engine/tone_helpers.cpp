#include "engine/tone_helpers.h"

#include <cmath>

#include "engine/color_conversions.h"

namespace huewright {

float TintLuminance(const AColor& c) { return (0.3f * c.r + 0.59f * c.g) + 0.11f * c.b; }

AColor DesaturateToLuma(const AColor& c, float k) {
  const float y = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  const float m = (1.0f - k) * y;
  return {c.r * k + m, c.g * k + m, c.b * k + m, c.a};
}

bool SaturationBlowsUp(const AColor& rgb, float saturation) {
  return std::isfinite(rgb.r) && std::isfinite(rgb.g) && std::isfinite(rgb.b) && !std::isfinite(saturation);
}

AColor ScaleSaturationHls(const AColor& c, float k) {
  AColor hls = RgbToHls(c);
  if (SaturationBlowsUp(c, HlsSaturation(hls))) return c;
  HlsSaturation(hls) = HlsSaturation(hls) * k;
  return HlsToRgb(hls);
}

float WrapHue(float hue) {
  if (hue > 1.0f) hue -= 1.0f;
  if (hue < 0.0f) hue += 1.0f;
  return hue;
}

float TintSaturation(float lightness) {
  const float saturation = (1.0f - lightness) * 2.0f;
  return saturation < 0.0f ? 0.0f : saturation;  // not-a-number is not below 0 and stays
}

float LimitTintHue(float hue) {
  if (hue < 0.0f) return 0.0f;
  if (hue >= 0.999f) return 0.999f;
  return hue;  // not-a-number stays; the conversion copes with it
}

AColor RotateHueOfHsv(const AColor& rgb, AColor hsv, float offset) {
  if (SaturationBlowsUp(rgb, HsvSaturation(hsv))) return rgb;
  Hue(hsv) = WrapHue(Hue(hsv) + offset);
  return HsvToRgb(hsv);
}

AColor RotateHue(const AColor& c, float offset) { return RotateHueOfHsv(c, RgbToHsv(c), offset); }

namespace {

// The tint, blend, value lift and hue turn on a colour with no component below 0.
AColor TintAndLift(const AColor& c, const TintStep& step) {
  const float lum0 = TintLuminance(c);
  const float entryLightness = HlsLightness(c);
  const AColor tint = HsvToRgb({step.hue, TintSaturation(entryLightness) * step.saturationScale, lum0, c.a});
  const AColor blended = tint * step.weight + c * (1.0f - step.weight);
  const float lum1 = TintLuminance(blended);
  AColor hsv = RgbToHsv(blended);
  if (SaturationBlowsUp(blended, HsvSaturation(hsv))) return blended;
  HsvValue(hsv) = HsvValue(hsv) + std::abs(lum1 - lum0);
  if (step.turnsHue) Hue(hsv) = WrapHue(Hue(hsv) + step.hueOffset);
  return HsvToRgb(hsv);
}

}  // namespace

AColor ApplyTintStep(const AColor& workColor, const TintStep& step) {
  // Not-a-number and -0 are not below 0, so they go through the steps as they are.
  const bool redBelow = workColor.r < 0.0f;
  const bool greenBelow = workColor.g < 0.0f;
  const bool blueBelow = workColor.b < 0.0f;
  if (!(redBelow || greenBelow || blueBelow)) return TintAndLift(workColor, step);
  const AColor light{redBelow ? 0.0f : workColor.r, greenBelow ? 0.0f : workColor.g,
                     blueBelow ? 0.0f : workColor.b, workColor.a};
  AColor result = TintAndLift(light, step);
  if (redBelow) result.r = result.r + workColor.r;
  if (greenBelow) result.g = result.g + workColor.g;
  if (blueBelow) result.b = result.b + workColor.b;
  return result;
}

}  // namespace huewright
