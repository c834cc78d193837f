#pragma once

#include "engine/color.h"
#include "engine/color_of.h"
#include "engine/prepared_grade.h"
#include "engine/shading_params.h"
#include "engine/stage_power.h"

// Input levels (gamma power, then a stretch of inputLow..inputHigh onto 0..1) and output levels (0..1 onto
// outputLow..outputHigh), on red, green and blue only.

namespace huewright {

void ApplyLevels(AColor& workColor, const PreparedGrade& grade);
void ApplyLevels(AColor& workColor, const ShadingParams& params);

namespace lanes {
namespace {

// A negative channel has no real power for a non-integer gamma; the curve is mirrored through the origin there
// instead of yielding not-a-number, so values below 0 keep their sign and their order.
template <class V>
inline V MirrorNegatives(const V& channel, const V& powered, const PowerExponent& gamma) {
  // The test on the channel alone settles the usual case without waiting for the power.
  const MaskOf<V> negative = channel < 0.0f;
  if (!Any(negative)) return powered;
  const MaskOf<V> mirrored = negative && IsNaN(powered);
  if (!Any(mirrored)) return powered;
  return Select(mirrored, V(-RaisePower(V(-channel), gamma)), powered);
}

// The gamma on red, green and blue: one exponent for all three, raised together.
template <class V>
inline void PowerOfChannels(ColorOf<V>& c, const PowerExponent& gamma) {
  V r = c.r, g = c.g, b = c.b;
  RaisePowers(r, g, b, gamma);
  c.r = MirrorNegatives(c.r, r, gamma);
  c.g = MirrorNegatives(c.g, g, gamma);
  c.b = MirrorNegatives(c.b, b, gamma);
}

// Black point equal to white point: the stretch has no slope left, so it becomes the step it tends to, 0 at or
// below the point and 1 above it, instead of filling the image with infinities and not-a-numbers. Not-a-number
// passes on.
template <class V>
inline V ThresholdChannel(const V& channel, float point) {
  return Select(channel > point, V(1.0f), Select(channel <= point, V(0.0f), channel));
}

template <class V>
inline void ApplyLevels(ColorOf<V>& c, const PreparedGrade& grade) {
  const InputLevels& in = grade.input;
  if (in.acts) {
    PowerOfChannels(c, in.gamma);
    if (in.threshold) {
      c.r = ThresholdChannel(c.r, in.low);
      c.g = ThresholdChannel(c.g, in.low);
      c.b = ThresholdChannel(c.b, in.low);
    } else {
      c.r = c.r * in.reciprocal - in.offset;
      c.g = c.g * in.reciprocal - in.offset;
      c.b = c.b * in.reciprocal - in.offset;
    }
  }
  const OutputLevels& out = grade.output;
  if (out.acts) {
    c.r = c.r * out.range + out.low;
    c.g = c.g * out.range + out.low;
    c.b = c.b * out.range + out.low;
  }
}

}  // namespace
}  // namespace lanes
}  // namespace huewright
