#include "engine/levels.h"

#include <cmath>

#include "engine/exact_tests.h"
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

void ApplyLevels(AColor& workColor, const ShadingParams& params) {
  const float low = params.inputLow;
  const float gamma = params.inputGamma;
  const float high = params.inputHigh;
  if ((ZeroTerm(low) | OneTerm(gamma) | OneTerm(high)) != 0) {  // not all three neutral
    workColor.r = PowerOfChannel(workColor.r, gamma);
    workColor.g = PowerOfChannel(workColor.g, gamma);
    workColor.b = PowerOfChannel(workColor.b, gamma);
    const float d = high - low;
    if (d == 0.0f) {
      workColor.r = ThresholdChannel(workColor.r, low);
      workColor.g = ThresholdChannel(workColor.g, low);
      workColor.b = ThresholdChannel(workColor.b, low);
    } else {
      const float reciprocal = 1.0f / d;
      const float offset = low / d;
      workColor.r = StretchChannel(workColor.r, reciprocal, offset);
      workColor.g = StretchChannel(workColor.g, reciprocal, offset);
      workColor.b = StretchChannel(workColor.b, reciprocal, offset);
    }
  }
  const float outLow = params.outputLow;
  const float outHigh = params.outputHigh;
  if ((ZeroTerm(outLow) | OneTerm(outHigh)) != 0) {
    const float range = outHigh - outLow;
    workColor.r = OutputChannel(workColor.r, range, outLow);
    workColor.g = OutputChannel(workColor.g, range, outLow);
    workColor.b = OutputChannel(workColor.b, range, outLow);
  }
}

}  // namespace huewright
