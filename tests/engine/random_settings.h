#pragma once

#include <array>

#include "engine/shading_params.h"

namespace huewright::testing {

// The master and tone-range settings, then the input levels (left to the caller, whose sweeps want different
// ranges and guards there), then the output levels and range shaping. `any(low, high)` draws anywhere in a range;
// `maybe(neutral, low, high)` keeps the neutral value part of the time so stages switch on and off independently.
template <typename Any, typename Maybe, typename InputLevels>
void DrawGradingSettings(ShadingParams& p, Any any, Maybe maybe, float saturationMax, InputLevels inputLevels) {
  p.blend = maybe(1, 0, 1);
  p.hueOffsetMaster = maybe(0, -1, 1);
  p.satMultMaster = maybe(1, 0, saturationMax);
  p.masterTintValue = any(0, 1);
  p.masterTintStrength = maybe(0, 0, 1);
  for (auto [hue, strength, offset, saturation] :
       {std::array<float*, 4>{&p.lowTintValue, &p.lowTintStrength, &p.lowHueValue, &p.lowSatValue},
        std::array<float*, 4>{&p.midTintValue, &p.midTintStrength, &p.midHueValue, &p.midSatValue},
        std::array<float*, 4>{&p.highlightTintValue, &p.highlightTintStrength, &p.highlightHueValue,
                              &p.highlightSatValue}}) {
    *hue = any(0, 1);
    *strength = maybe(0, 0, 1);
    *offset = maybe(0, -1, 1);
    *saturation = maybe(1, 0, saturationMax);
  }
  inputLevels();
  p.outputLow = maybe(0, 0, 1);
  p.outputHigh = maybe(1, 0, 1);
  p.lowRangeExp = maybe(1, 0.01f, 10);
  p.highRangeExp = maybe(1, 0.01f, 10);
  p.lowRangeBaseline = maybe(0.5f, 0.01f, 0.99f);
  p.highRangeBaseline = maybe(0.5f, 0.01f, 0.99f);
}

}  // namespace huewright::testing
