/*
 * Gives the lane templates an AColor form: each call copies the colour into ColorOf<float>, whose
 * namespace lets argument-dependent lookup find the template instead of recursing, and copies the
 * result back.
 */
#include "engine/color_conversions.h"

namespace huewright {

AColor RgbToHls(AColor c) { return lanes::AsAColor(RgbToHls(lanes::AsLanes(c))); }
AColor HlsToRgb(AColor c) { return lanes::AsAColor(HlsToRgb(lanes::AsLanes(c))); }
AColor RgbToHsv(AColor c) { return lanes::AsAColor(RgbToHsv(lanes::AsLanes(c))); }
AColor HsvToRgb(AColor c) { return lanes::AsAColor(HsvToRgb(lanes::AsLanes(c))); }

HlsAndHsv RgbToHlsAndHsv(AColor c) {
  const lanes::HlsAndHsvOf<float> both = RgbToHlsAndHsv(lanes::AsLanes(c));
  return {lanes::AsAColor(both.hls), lanes::AsAColor(both.hsv)};
}

float HlsLightness(const AColor& c) { return HlsLightness(lanes::AsLanes(c)); }

SharedHue SharedHueOf(float hue) {
  // A hue of 0.75 gives 4.5: sector 4, fraction 0.5, complement 0.5.
  const lanes::HsvSector s = lanes::SectorOf(6.0f * hue);
  return {.hue = hue,
          .sector = s.sector,
          .fraction = s.fraction,
          .complement = 1.0f - s.fraction,
          .finite = lanes::IsFinite(s.fraction)};
}

}  // namespace huewright
