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

// Used only when delta is not 0. All three candidates are formed and one is picked, which lets the compiler
// avoid a jump on which channel is the maximum.
float HueFromExtremes(const AColor& c, float max, float delta) {
  const float dR = ((max - c.r) / 6.0f + delta / 2.0f) / delta;
  const float dG = ((max - c.g) / 6.0f + delta / 2.0f) / delta;
  const float dB = ((max - c.b) / 6.0f + delta / 2.0f) / delta;
  const float fromRed = dB - dG;
  const float fromGreen = kOneThird + dR - dB;
  const float fromBlue = kTwoThirds + dG - dR;
  // Only a not-a-number maximum matches no channel; the hue of such a colour is undefined too.
  float hue = c.b == max ? fromBlue : std::numeric_limits<float>::quiet_NaN();
  hue = c.g == max ? fromGreen : hue;
  hue = c.r == max ? fromRed : hue;  // ties go to the earlier channel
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
  const float denominator = lightness < 0.5f ? e.max + e.min : 2.0f - e.max - e.min;
  const float saturation = delta / denominator;
  return {HueFromExtremes(c, e.max, delta), lightness, saturation, c.a};
}

AColor RgbToHsv(AColor c) {
  const Extremes e = FindExtremes(c);
  const float delta = e.max - e.min;
  if (delta == 0.0f) return {0.0f, 0.0f, e.max, c.a};
  return {HueFromExtremes(c, e.max, delta), delta / e.max, e.max, c.a};
}

HlsAndHsv RgbToHlsAndHsv(AColor c) {
  const Extremes e = FindExtremes(c);
  const float delta = e.max - e.min;
  const float lightness = (e.max + e.min) / 2.0f;
  if (delta == 0.0f) return {{0.0f, lightness, 0.0f, c.a}, {0.0f, 0.0f, e.max, c.a}};
  const float denominator = lightness < 0.5f ? e.max + e.min : 2.0f - e.max - e.min;
  const float hue = HueFromExtremes(c, e.max, delta);
  return {{hue, lightness, delta / denominator, c.a}, {hue, delta / e.max, e.max, c.a}};
}

float HueToChannel(float m1, float m2, float h) {
  if (h < 0.0f) h += 1.0f;
  if (h > 1.0f) h -= 1.0f;
  // Every branch's value is formed and the first that holds is picked.
  const float rising = m1 + (m2 - m1) * 6.0f * h;
  const float falling = m1 + (m2 - m1) * (kTwoThirds - h) * 6.0f;
  float channel = 3.0f * h < 2.0f ? falling : m1;
  channel = 2.0f * h < 1.0f ? m2 : channel;
  channel = 6.0f * h < 1.0f ? rising : channel;
  return channel;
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
  if (h6 > -1.0f && h6 < 12.0f) {
    // Truncation toward zero: (-1, 0) lands in sector 0 with a negative fraction.
    const int whole = static_cast<int>(h6);
    f = h6 - static_cast<float>(whole);
    // Sector indices are taken modulo 6, so a hue of exactly 1 (sector 6) gives the colour of hue 0.
    sector = whole >= 6 ? whole - 6 : whole;
  } else {
    // Far out of range, never converted to an integer directly: whole turns change nothing, the fraction is
    // kept; not-a-number and infinite hues use row 0 (their fraction is not-a-number anyway).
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
  // The row is picked by selection rather than a jump table.
  const float red = sector == 0 || sector == 5 ? value : sector == 1 ? q : sector == 4 ? t : p;
  const float green = sector == 1 || sector == 2 ? value : sector == 3 ? q : sector == 0 ? t : p;
  const float blue = sector == 3 || sector == 4 ? value : sector == 5 ? q : sector == 2 ? t : p;
  return {red, green, blue, c.a};
}

}  // namespace huewright
