#pragma once

#include "engine/color.h"

// Pure conversions between RGB and the cylindrical models. Hue is a fraction of a turn; alpha passes through.

namespace huewright {

// Single-precision thirds of a turn: 0x3EAAAAAB and 0x3F2AAAAB.
inline constexpr float kOneThird = 1.0f / 3.0f;
inline constexpr float kTwoThirds = 2.0f / 3.0f;

AColor RgbToHls(AColor c);  // (hue, lightness, saturation, alpha)
AColor HlsToRgb(AColor c);  // from (hue, lightness, saturation, alpha)
AColor RgbToHsv(AColor c);  // (hue, saturation, value, alpha)
AColor HsvToRgb(AColor c);  // from (hue, saturation, value, alpha)
float HueToChannel(float m1, float m2, float h);

// RgbToHls and RgbToHsv of one colour, each bit for bit the same as alone; the extremes and the hue, which the
// two share, are found once.
struct HlsAndHsv {
  AColor hls;
  AColor hsv;
};
HlsAndHsv RgbToHlsAndHsv(AColor c);

// The lightness component of RgbToHls alone, bit for bit the same value.
float HlsLightness(const AColor& c);

}  // namespace huewright
