#include "engine/tone_helpers.h"

#include "engine/color_conversions.h"

namespace huewright {

float TintLuminance(const AColor& c) { return (0.3f * c.r + 0.59f * c.g) + 0.11f * c.b; }

AColor DesaturateToLuma(const AColor& c, float k) {
  const float y = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  const float m = (1.0f - k) * y;
  return {c.r * k + m, c.g * k + m, c.b * k + m, c.a};
}

AColor ScaleSaturationHls(const AColor& c, float k) {
  AColor hls = RgbToHls(c);
  hls.b = hls.b * k;
  return HlsToRgb(hls);
}

float WrapHue(float hue) {
  if (hue > 1.0f) hue -= 1.0f;
  if (hue < 0.0f) hue += 1.0f;
  return hue;
}

AColor RotateHueOfHsv(AColor hsv, float offset) {
  hsv.r = WrapHue(hsv.r + offset);
  return HsvToRgb(hsv);
}

AColor RotateHue(const AColor& c, float offset) { return RotateHueOfHsv(RgbToHsv(c), offset); }

}  // namespace huewright
