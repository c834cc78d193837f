#include "engine/color_conversions.h"

#include <cmath>
#include <limits>

namespace huewright {
namespace {

struct Extremes {
  float max;
  float min;
};

// A not-a-number red makes both extremes not-a-number; one in green or blue drops out of the comparisons.
Extremes FindExtremes(const AColor& c) {
  float max = c.r;
  if (c.g > max) max = c.g;
  if (c.b > max) max = c.b;
  float min = c.r;
  if (c.g < min) min = c.g;
  if (c.b < min) min = c.b;
  return {max, min};
}

// Used only when delta is not 0.
float HueFromExtremes(const AColor& c, float max, float delta) {
  const float dR = ((max - c.r) / 6.0f + delta / 2.0f) / delta;
  const float dG = ((max - c.g) / 6.0f + delta / 2.0f) / delta;
  const float dB = ((max - c.b) / 6.0f + delta / 2.0f) / delta;
  float hue;
  if (c.r == max) {
    hue = dB - dG;
  } else if (c.g == max) {
    hue = kOneThird + dR - dB;
  } else if (c.b == max) {
    hue = kTwoThirds + dG - dR;
  } else {
    // Only a not-a-number maximum matches no channel; the hue of such a colour is undefined too.
    hue = std::numeric_limits<float>::quiet_NaN();
  }
  if (hue < 0.0f) hue += 1.0f;
  if (hue > 1.0f) hue -= 1.0f;
  return hue;
}

}  // namespace

float HlsLightness(const AColor& c) {
  const Extremes e = FindExtremes(c);
  return (e.max + e.min) / 2.0f;
}

AColor RgbToHls(AColor c) {
  const Extremes e = FindExtremes(c);
  const float delta = e.max - e.min;
  const float lightness = (e.max + e.min) / 2.0f;
  if (delta == 0.0f) return {0.0f, lightness, 0.0f, c.a};
  const float saturation = lightness < 0.5f ? delta / (e.max + e.min) : delta / (2.0f - e.max - e.min);
  return {HueFromExtremes(c, e.max, delta), lightness, saturation, c.a};
}

AColor RgbToHsv(AColor c) {
  const Extremes e = FindExtremes(c);
  const float delta = e.max - e.min;
  if (delta == 0.0f) return {0.0f, 0.0f, e.max, c.a};
  return {HueFromExtremes(c, e.max, delta), delta / e.max, e.max, c.a};
}

float HueToChannel(float m1, float m2, float h) {
  if (h < 0.0f) h += 1.0f;
  if (h > 1.0f) h -= 1.0f;
  if (6.0f * h < 1.0f) return m1 + (m2 - m1) * 6.0f * h;
  if (2.0f * h < 1.0f) return m2;
  if (3.0f * h < 2.0f) return m1 + (m2 - m1) * (kTwoThirds - h) * 6.0f;
  return m1;
}

AColor HlsToRgb(AColor c) {
  const float hue = c.r;
  const float lightness = c.g;
  const float saturation = c.b;
  if (saturation == 0.0f) return {lightness, lightness, lightness, c.a};
  const float m2 = lightness <= 0.5f ? lightness * (1.0f + saturation)
                                      : (lightness + saturation) - saturation * lightness;
  const float m1 = 2.0f * lightness - m2;
  return {HueToChannel(m1, m2, hue + kOneThird), HueToChannel(m1, m2, hue), HueToChannel(m1, m2, hue - kOneThird),
          c.a};
}

AColor HsvToRgb(AColor c) {
  const float hue = c.r;
  const float saturation = c.g;
  const float value = c.b;
  if (saturation == 0.0f) return {value, value, value, c.a};
  const float h6 = 6.0f * hue;
  int sector = 0;
  float f;
  if (h6 > -1.0f && h6 < 6.0f) {
    // Truncation toward zero: (-1, 0) lands in sector 0 with a negative fraction.
    sector = static_cast<int>(h6);
    f = h6 - static_cast<float>(sector);
  } else {
    // Out of range, never converted to an integer directly. Sector indices are taken modulo 6, so a hue of
    // exactly 1 (sector 6) gives the colour of hue 0 and whole turns above it change nothing; not-a-number
    // and infinite hues use row 0 (their fraction is not-a-number anyway).
    const float whole = std::trunc(h6);
    f = h6 - whole;
    if (std::isfinite(whole)) {
      float wrapped = std::fmod(whole, 6.0f);  // exact, an integer in (-6, 6)
      if (wrapped < 0.0f) wrapped += 6.0f;
      sector = static_cast<int>(wrapped);
    }
  }
  const float p = value * (1.0f - saturation);
  const float q = value * (1.0f - saturation * f);
  const float t = value * (1.0f - saturation * (1.0f - f));
  switch (sector) {
    case 0: return {value, t, p, c.a};
    case 1: return {q, value, p, c.a};
    case 2: return {p, value, t, c.a};
    case 3: return {p, q, value, c.a};
    case 4: return {t, p, value, c.a};
    default: return {value, p, q, c.a};  // sector 5
  }
}

}  // namespace huewright
