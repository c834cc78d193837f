#include "engine/levels.h"

#include <cmath>

#include "engine/single_power.h"

namespace huewright {
namespace {

float PowerOfChannel(float channel, float gamma) {
  const float powered = SinglePower(channel, gamma);
  // A negative channel has no real power for a non-integer gamma; mirror the curve through the origin instead
  // of yielding not-a-number, so values below 0 keep their sign and their order.
  if (channel < 0.0f && std::isnan(powered)) return -std::pow(-channel, gamma);
  return powered;
}

float StretchChannel(float channel, float reciprocal, float offset) { return channel * reciprocal - offset; }

// Black point equal to white point: the stretch has no slope left, so it becomes the step it tends to, 0 at or
// below the point and 1 above it, instead of filling the image with infinities and not-a-numbers.
float ThresholdChannel(float channel, float point) {
  if (channel > point) return 1.0f;
  if (channel <= point) return 0.0f;
  return channel;  // not-a-number passes on
}

float OutputChannel(float channel, float range, float low) { return channel * range + low; }

}  // namespace

void ApplyLevels(AColor& workColor, const PreparedGrade& grade) {
  const InputLevels& in = grade.input;
  if (in.acts) {
    workColor.r = PowerOfChannel(workColor.r, in.gamma);
    workColor.g = PowerOfChannel(workColor.g, in.gamma);
    workColor.b = PowerOfChannel(workColor.b, in.gamma);
    if (in.threshold) {
      workColor.r = ThresholdChannel(workColor.r, in.low);
      workColor.g = ThresholdChannel(workColor.g, in.low);
      workColor.b = ThresholdChannel(workColor.b, in.low);
    } else {
      workColor.r = StretchChannel(workColor.r, in.reciprocal, in.offset);
      workColor.g = StretchChannel(workColor.g, in.reciprocal, in.offset);
      workColor.b = StretchChannel(workColor.b, in.reciprocal, in.offset);
    }
  }
  const OutputLevels& out = grade.output;
  if (out.acts) {
    workColor.r = OutputChannel(workColor.r, out.range, out.low);
    workColor.g = OutputChannel(workColor.g, out.range, out.low);
    workColor.b = OutputChannel(workColor.b, out.range, out.low);
  }
}

void ApplyLevels(AColor& workColor, const ShadingParams& params) { ApplyLevels(workColor, PrepareGrade(params)); }

}  // namespace huewright
