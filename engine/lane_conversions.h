/*
 * Turns lanes of RGB colours into hue, lightness and saturation or into hue, saturation and value,
 * and back again. The forward conversions find each lane's largest and smallest channel first and
 * derive hue and saturation from their spread; the backward ones rebuild the channels from the
 * hue. Results travel in a LaneColor, so b holds saturation in one form and value in the other.
 * Grey lanes go through the same divisions as the rest, and a selection afterwards replaces what
 * they gave.
 */
#pragma once

#include <limits>

#include "engine/color_conversions.h"
#include "engine/lane_color.h"

// The colour-space conversions over lanes: in each lane the same operations, in the same order, with the same
// tie-breaks as the per-sample conversions, so each lane gives their value bit for bit.

namespace huewright::HUEWRIGHT_LANES {
namespace {

struct LaneExtremes {
  Lanes max;
  Lanes min;
};

// Strict comparisons let a not-a-number in green or blue drop out, while one in red stays: (NaN,
// 0.5, 0.2) gives NaN twice, (0.5, NaN, 0.2) gives 0.5 and 0.2.
inline LaneExtremes FindExtremes(const LaneColor& c) {
  Lanes max = c.r;
  max = Select(c.g > max, c.g, max);
  max = Select(c.b > max, c.b, max);
  Lanes min = c.r;
  min = Select(c.g < min, c.g, min);
  min = Select(c.b < min, c.b, min);
  return {max, min};
}

inline Lanes HueFromExtremes(const LaneColor& c, const Lanes& max, const Lanes& delta) {
  const Lanes dR = ((max - c.r) / 6.0f + delta / 2.0f) / delta;
  const Lanes dG = ((max - c.g) / 6.0f + delta / 2.0f) / delta;
  const Lanes dB = ((max - c.b) / 6.0f + delta / 2.0f) / delta;
  const Lanes fromRed = dB - dG;
  const Lanes fromGreen = kOneThird + dR - dB;
  const Lanes fromBlue = kTwoThirds + dG - dR;
  // The tests run from blue to red so that red wins a tie, then green. For (1, 0, 0.5), dB - dG is
  // about 0.583 - 0.667 = -0.083, which the wrap below turns into 0.917.
  Lanes hue = Select(c.b == max, fromBlue, Lanes(std::numeric_limits<float>::quiet_NaN()));
  hue = Select(c.g == max, fromGreen, hue);
  hue = Select(c.r == max, fromRed, hue);
  hue = Select(hue < 0.0f, hue + 1.0f, hue);
  hue = Select(hue > 1.0f, hue - 1.0f, hue);
  return hue;
}

inline Lanes HlsLightness(const LaneColor& c) {
  const LaneExtremes e = FindExtremes(c);
  return (e.max + e.min) / 2.0f;
}

// (hue, lightness, saturation, alpha)
inline LaneColor RgbToHls(const LaneColor& c) {
  const LaneExtremes e = FindExtremes(c);
  const Lanes delta = e.max - e.min;
  const Lanes lightness = (e.max + e.min) / 2.0f;
  // Channels outside 0 to 1 can bring this to zero with a spread left: max 1.5 and min 0.5 give 2
  // - 2 = 0 and an infinite saturation, which ScaleSaturationHls tests for.
  const Lanes denominator = Select(lightness < 0.5f, e.max + e.min, 2.0f - e.max - e.min);
  const LaneMask grey = delta == 0.0f;
  return {Select(grey, Lanes(0.0f), HueFromExtremes(c, e.max, delta)), lightness,
          Select(grey, Lanes(0.0f), delta / denominator), c.a};
}

// (hue, saturation, value, alpha)
inline LaneColor RgbToHsv(const LaneColor& c) {
  const LaneExtremes e = FindExtremes(c);
  const Lanes delta = e.max - e.min;
  const LaneMask grey = delta == 0.0f;
  return {Select(grey, Lanes(0.0f), HueFromExtremes(c, e.max, delta)), Select(grey, Lanes(0.0f), delta / e.max),
          e.max, c.a};
}

// RgbToHls and RgbToHsv of one colour, the extremes and the hue they share found once.
inline void RgbToHlsAndHsv(const LaneColor& c, LaneColor& hls, LaneColor& hsv) {
  const LaneExtremes e = FindExtremes(c);
  const Lanes delta = e.max - e.min;
  const Lanes lightness = (e.max + e.min) / 2.0f;
  const Lanes denominator = Select(lightness < 0.5f, e.max + e.min, 2.0f - e.max - e.min);
  const LaneMask grey = delta == 0.0f;
  const Lanes hue = Select(grey, Lanes(0.0f), HueFromExtremes(c, e.max, delta));
  hls = {hue, lightness, Select(grey, Lanes(0.0f), delta / denominator), c.a};
  hsv = {hue, Select(grey, Lanes(0.0f), delta / e.max), e.max, c.a};
}

// One turn at most is added or taken off, so h must lie within -1 to 2. The last selection that
// applies wins, hence the narrowest test comes last: m1 0.2, m2 0.8 and h 0.6 pass only the first
// and give 0.44.
inline Lanes HueToChannel(const Lanes& m1, const Lanes& m2, Lanes h) {
  h = Select(h < 0.0f, h + 1.0f, h);
  h = Select(h > 1.0f, h - 1.0f, h);
  const Lanes rising = m1 + (m2 - m1) * 6.0f * h;
  const Lanes falling = m1 + (m2 - m1) * (kTwoThirds - h) * 6.0f;
  Lanes channel = Select(3.0f * h < 2.0f, falling, m1);
  channel = Select(2.0f * h < 1.0f, m2, channel);
  channel = Select(6.0f * h < 1.0f, rising, channel);
  return channel;
}

inline LaneColor HlsToRgb(const LaneColor& c) {
  const Lanes& hue = c.r;
  const Lanes& lightness = c.g;
  const Lanes& saturation = c.b;
  const Lanes m2 = Select(lightness <= 0.5f, lightness * (1.0f + saturation),
                          (lightness + saturation) - saturation * lightness);
  const Lanes m1 = 2.0f * lightness - m2;
  const LaneMask grey = saturation == 0.0f;
  return {Select(grey, lightness, HueToChannel(m1, m2, hue + kOneThird)),
          Select(grey, lightness, HueToChannel(m1, m2, hue)),
          Select(grey, lightness, HueToChannel(m1, m2, hue - kOneThird)), c.a};
}

inline LaneColor HsvToRgb(const LaneColor& c) {
  const Lanes& hue = c.r;
  const Lanes& saturation = c.g;
  const Lanes& value = c.b;
  const Lanes h6 = 6.0f * hue;
  // The per-sample conversion truncates h6 to an integer when it lies in (-1, 12) and otherwise takes whole
  // turns off in floats; both are exact, so here both are floats. Adding 0 turns the -0 of (-1, 0) into the +0 an
  // integer would give back.
  const LaneMask nearby = h6 > -1.0f && h6 < 12.0f;
  const Lanes whole = stdx::trunc(h6);
  const Lanes nearbyWhole = whole + 0.0f;
  // Below 12 one subtraction is enough: hue 1.25 gives h6 7.5, whole 7, sector 1 and f 0.5.
  Lanes sector = Select(nearbyWhole >= 6.0f, nearbyWhole - 6.0f, nearbyWhole);
  Lanes f = h6 - nearbyWhole;
  if (!stdx::all_of(nearby)) {
    Lanes farSector = stdx::fmod(whole, Lanes(6.0f));
    farSector = Select(farSector < 0.0f, farSector + 6.0f, farSector);
    // An h6 that is infinite or not a number is put in sector 0; its f is not a number, so green
    // comes out as NaN unless the lane is grey.
    farSector = Select(stdx::isfinite(whole), farSector, Lanes(0.0f));
    sector = Select(nearby, sector, farSector);
    f = Select(nearby, f, h6 - whole);
  }
  const Lanes p = value * (1.0f - saturation);
  const Lanes q = value * (1.0f - saturation * f);
  const Lanes t = value * (1.0f - saturation * (1.0f - f));
  const LaneMask s0 = sector == 0.0f, s1 = sector == 1.0f, s2 = sector == 2.0f;
  const LaneMask s3 = sector == 3.0f, s4 = sector == 4.0f, s5 = sector == 5.0f;
  const Lanes red = Select(s0 || s5, value, Select(s1, q, Select(s4, t, p)));
  const Lanes green = Select(s1 || s2, value, Select(s3, q, Select(s0, t, p)));
  const Lanes blue = Select(s3 || s4, value, Select(s5, q, Select(s2, t, p)));
  const LaneMask grey = saturation == 0.0f;
  return {Select(grey, value, red), Select(grey, value, green), Select(grey, value, blue), c.a};
}

}  // namespace
}  // namespace huewright::HUEWRIGHT_LANES
