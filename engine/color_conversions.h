#pragma once

#include <limits>
#include <type_traits>

#include "engine/color.h"
#include "engine/color_of.h"

// Pure conversions between RGB and the cylindrical models. Hue is a fraction of a turn; alpha passes through.
// Written once over lanes (ColorOf<V>); the AColor entry points are the one-sample form.

namespace huewright {

// Single-precision thirds of a turn: 0x3EAAAAAB and 0x3F2AAAAB.
inline constexpr float kOneThird = 1.0f / 3.0f;
inline constexpr float kTwoThirds = 2.0f / 3.0f;

AColor RgbToHls(AColor c);  // (hue, lightness, saturation, alpha)
AColor HlsToRgb(AColor c);  // from (hue, lightness, saturation, alpha)
AColor RgbToHsv(AColor c);  // (hue, saturation, value, alpha)
AColor HsvToRgb(AColor c);  // from (hue, saturation, value, alpha)

// RgbToHls and RgbToHsv of one colour, each bit for bit the same as alone; the extremes and the hue, which the
// two share, are found once.
struct HlsAndHsv {
  AColor hls;
  AColor hsv;
};
HlsAndHsv RgbToHlsAndHsv(AColor c);

// The lightness component of RgbToHls alone, bit for bit the same value.
float HlsLightness(const AColor& c);

// A hue that every lane of a pass shares, as a tint's does, with its HSV sector and fraction found once when the
// settings are prepared rather than on every pass.
struct SharedHue {
  float hue;
  int sector;          // of 6 x hue, 0..5
  float fraction;      // 6 x hue less its whole part
  float complement;    // 1 - fraction
  bool finite;         // fraction finite; otherwise the colour takes the general conversion
};
SharedHue SharedHueOf(float hue);

namespace lanes {
namespace {

template <class V>
struct ExtremesOf {
  V max;
  V min;
};

// A not-a-number red makes both extremes not-a-number; one in green or blue drops out of the comparisons.
template <class V>
inline ExtremesOf<V> FindExtremes(const ColorOf<V>& c) {
  V max = c.r;
  max = Select(c.g > max, c.g, max);
  max = Select(c.b > max, c.b, max);
  V min = c.r;
  min = Select(c.g < min, c.g, min);
  min = Select(c.b < min, c.b, min);
  return {max, min};
}

// Used only where delta is not 0. Each formula reads the two channels other than the one at the maximum, so
// those two are picked first and each lane divides twice instead of forming all three quotients: red at the
// maximum gives dB - dG, green 1/3 + dR - dB, blue 2/3 + dG - dR. A quotient is never -0, so adding the 0 of red's
// formula leaves it as it is.
template <class V>
inline V HueFromExtremes(const ColorOf<V>& c, const V& max, const V& delta) {
  const MaskOf<V> redMax = c.r == max;  // ties go to the earlier channel
  const MaskOf<V> greenMax = c.g == max;
  const V first = Select(redMax, c.b, Select(greenMax, c.r, c.g));
  const V second = Select(redMax, c.g, Select(greenMax, c.b, c.r));
  const V offset = Select(redMax, V(0.0f), Select(greenMax, V(kOneThird), V(kTwoThirds)));
  const V halfDelta = delta / 2.0f;
  const V dFirst = ((max - first) / 6.0f + halfDelta) / delta;
  const V dSecond = ((max - second) / 6.0f + halfDelta) / delta;
  // Only a not-a-number maximum matches no channel; the hue of such a colour is undefined too.
  // Each quotient lies within about 1/2..2/3 (the rounding of subnormal deltas keeps it within 0..3/4), so the hue
  // before its wrap lies within a quarter turn of the offset: only a hue below 0 needs one, never one above 1.
  const V hue = Select(max == max, V(V(offset + dFirst) - dSecond), V(std::numeric_limits<float>::quiet_NaN()));
  return Select(hue < 0.0f, hue + 1.0f, hue);
}

template <class V>
inline V HlsLightness(const ColorOf<V>& c) {
  const ExtremesOf<V> e = FindExtremes(c);
  return (e.max + e.min) / 2.0f;
}

template <class V>
inline V HlsSaturationOf(const ExtremesOf<V>& e, const V& delta, const V& lightness) {
  const V denominator = Select(lightness < 0.5f, e.max + e.min, 2.0f - e.max - e.min);
  return delta / denominator;
}

template <class V>
inline ColorOf<V> RgbToHls(const ColorOf<V>& c) {
  const ExtremesOf<V> e = FindExtremes(c);
  const V delta = e.max - e.min;
  const V lightness = (e.max + e.min) / 2.0f;
  const MaskOf<V> grey = delta == 0.0f;
  if (All(grey)) return {V(0.0f), lightness, V(0.0f), c.a};
  return {Select(grey, V(0.0f), HueFromExtremes(c, e.max, delta)), lightness,
          Select(grey, V(0.0f), HlsSaturationOf(e, delta, lightness)), c.a};
}

template <class V>
inline ColorOf<V> RgbToHsv(const ColorOf<V>& c) {
  const ExtremesOf<V> e = FindExtremes(c);
  const V delta = e.max - e.min;
  const MaskOf<V> grey = delta == 0.0f;
  if (All(grey)) return {V(0.0f), V(0.0f), e.max, c.a};
  return {Select(grey, V(0.0f), HueFromExtremes(c, e.max, delta)), Select(grey, V(0.0f), delta / e.max), e.max,
          c.a};
}

template <class V>
struct HlsAndHsvOf {
  ColorOf<V> hls;
  ColorOf<V> hsv;
};

template <class V>
inline HlsAndHsvOf<V> RgbToHlsAndHsv(const ColorOf<V>& c) {
  const ExtremesOf<V> e = FindExtremes(c);
  const V delta = e.max - e.min;
  const V lightness = (e.max + e.min) / 2.0f;
  const MaskOf<V> grey = delta == 0.0f;
  if (All(grey)) return {{V(0.0f), lightness, V(0.0f), c.a}, {V(0.0f), V(0.0f), e.max, c.a}};
  const V hue = Select(grey, V(0.0f), HueFromExtremes(c, e.max, delta));
  return {{hue, lightness, Select(grey, V(0.0f), HlsSaturationOf(e, delta, lightness)), c.a},
          {hue, Select(grey, V(0.0f), delta / e.max), e.max, c.a}};
}

// The wraps are skipped where the caller knows h cannot cross that end (see HlsToRgb's convertedHue).
template <class V, bool kWrapBelow = true, bool kWrapAbove = true>
inline V HueToChannel(const V& m1, const V& m2, V h) {
  if constexpr (kWrapBelow) h = Select(h < 0.0f, h + 1.0f, h);
  if constexpr (kWrapAbove) h = Select(h > 1.0f, h - 1.0f, h);
  // Every branch's value is formed and the first that holds is picked.
  const V rising = m1 + (m2 - m1) * 6.0f * h;
  const V falling = m1 + (m2 - m1) * (kTwoThirds - h) * 6.0f;
  V channel = Select(3.0f * h < 2.0f, falling, m1);
  channel = Select(2.0f * h < 1.0f, m2, channel);
  channel = Select(6.0f * h < 1.0f, rising, channel);
  return channel;
}

// From (hue, lightness, saturation, alpha). kConvertedHue promises a hue that RgbToHls gave, 0..1 or not-a-number
// (before its one wrap it lies within a sixth of a turn of 0, 1/3 or 2/3): red's hue + 1/3 can then only
// pass 1 and blue's hue - 1/3 only fall below 0, and green's needs no wrap, so the other wraps are left out.
template <class V, bool kConvertedHue = false>
inline ColorOf<V> HlsToRgb(const ColorOf<V>& c) {
  const V& hue = c.r;
  const V& lightness = c.g;
  const V& saturation = c.b;
  const MaskOf<V> grey = saturation == 0.0f;
  if (All(grey)) return {lightness, lightness, lightness, c.a};
  const V m2 =
      Select(lightness <= 0.5f, lightness * (1.0f + saturation), (lightness + saturation) - saturation * lightness);
  const V m1 = 2.0f * lightness - m2;
  constexpr bool kAll = !kConvertedHue;
  return {Select(grey, lightness, HueToChannel<V, kAll, true>(m1, m2, V(hue + kOneThird))),
          Select(grey, lightness, HueToChannel<V, kAll, kAll>(m1, m2, hue)),
          Select(grey, lightness, HueToChannel<V, true, kAll>(m1, m2, V(hue - kOneThird))), c.a};
}

// The red, green and blue of the HSV table's row for a sector 0..5, an integer or the lanes' floats. Each
// channel's column changes at most four times down the rows, so five "sector below k" masks pick every column:
//   sector  0  1  2  3  4  5
//   red     v  q  p  p  t  v
//   green   t  v  v  q  p  p
//   blue    p  p  t  v  v  q
template <class V, class S>
inline ColorOf<V> HsvRow(const S& sector, const V& value, const V& p, const V& q, const V& t, const V& alpha) {
  const MaskOf<V> below1 = MaskOf<V>(sector < S(1)), below2 = MaskOf<V>(sector < S(2));
  const MaskOf<V> below3 = MaskOf<V>(sector < S(3)), below4 = MaskOf<V>(sector < S(4));
  const MaskOf<V> below5 = MaskOf<V>(sector < S(5));
  return {Select(below1, value, Select(below2, q, Select(below4, p, Select(below5, t, value)))),
          Select(below1, t, Select(below3, value, Select(below4, q, p))),
          Select(below2, p, Select(below3, t, Select(below5, value, q))), alpha};
}

// The sector is the whole part of h6 taken modulo 6: truncation toward zero puts (-1, 0) in sector 0 with a
// negative fraction, and a hue of exactly 1 (sector 6) gives the colour of hue 0. Far out of range whole turns
// change nothing and the fraction is kept; not-a-number and infinite hues use sector 0 (their fraction is
// not-a-number anyway).
template <class V>
inline V FarSector(const V& whole) {
  V sector = Fmod(whole, V(6.0f));  // exact, an integer in (-6, 6)
  sector = Select(sector < 0.0f, V(sector + 6.0f), sector);
  return Select(IsFinite(whole), sector, V(0.0f));
}

struct HsvSector {
  int sector;  // 0..5
  float fraction;
};

// The sector and fraction of one h6 = 6 x hue. Only a float in (-1, 12) is ever converted to an integer.
inline HsvSector SectorOf(float h6) {
  if (h6 > -1.0f && h6 < 12.0f) {
    const int whole = static_cast<int>(h6);
    return {whole >= 6 ? whole - 6 : whole, h6 - static_cast<float>(whole)};
  }
  const float whole = Trunc(h6);
  return {static_cast<int>(FarSector(whole)), h6 - whole};
}

template <class V>
inline ColorOf<V> HsvToRgb(const ColorOf<V>& c) {
  const V& hue = c.r;
  const V& saturation = c.g;
  const V& value = c.b;
  const MaskOf<V> grey = saturation == 0.0f;
  if (All(grey)) return {value, value, value, c.a};
  const V h6 = 6.0f * hue;
  const auto row = [&](const auto& sector, const V& f) {
    const V p = value * (1.0f - saturation);
    const V q = value * (1.0f - saturation * f);
    const V t = value * (1.0f - saturation * (1.0f - f));
    const ColorOf<V> rgb = HsvRow(sector, value, p, q, t, c.a);
    return ColorOf<V>{Select(grey, value, rgb.r), Select(grey, value, rgb.g), Select(grey, value, rgb.b), c.a};
  };
  if constexpr (std::is_same_v<V, float>) {
    // One sample picks its row by an integer sector: compares of integers cost the per-sample path much less
    // than compares of floats.
    const HsvSector s = SectorOf(h6);
    return row(s.sector, s.fraction);
  } else {
    // Lanes keep the sector in floats; adding 0 turns trunc's -0 of (-1, 0) into the +0 an integer would give.
    const MaskOf<V> nearby = h6 > -1.0f && h6 < 12.0f;
    const V whole = Trunc(h6);
    const V nearbyWhole = whole + 0.0f;
    V sector = Select(nearbyWhole >= 6.0f, V(nearbyWhole - 6.0f), nearbyWhole);
    V f = h6 - nearbyWhole;
    if (!All(nearby)) {
      sector = Select(nearby, sector, FarSector(whole));
      f = Select(nearby, f, V(h6 - whole));
    }
    return row(sector, f);
  }
}

// HsvToRgb of (hue, saturation, value, alpha) for one hue that every lane shares, as a tint's is: each lane forms
// only the two products its row reads besides the value. Grey lanes need no case of their own, as a saturation of
// 0 makes those products the value itself when the fraction is finite and the value is an arithmetic result (never
// a signalling not-a-number, which the products would quieten); a hue whose fraction is not finite (not-a-number,
// infinite) takes the general conversion.
template <class V>
inline ColorOf<V> HsvToRgbOfHue(const SharedHue& hue, const V& saturation, const V& value, const V& alpha) {
  if (!hue.finite) return HsvToRgb(ColorOf<V>{V(hue.hue), saturation, value, alpha});
  const V p = value * (1.0f - saturation);
  const auto q = [&] { return V(value * (1.0f - saturation * hue.fraction)); };
  const auto t = [&] { return V(value * (1.0f - saturation * hue.complement)); };
  switch (hue.sector) {
    case 0: return {value, t(), p, alpha};
    case 1: return {q(), value, p, alpha};
    case 2: return {p, value, t(), alpha};
    case 3: return {p, q(), value, alpha};
    case 4: return {t(), p, value, alpha};
    default: return {value, p, q(), alpha};
  }
}

}  // namespace
}  // namespace lanes

using lanes::HueToChannel;

}  // namespace huewright
