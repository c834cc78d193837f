#pragma once

#include <cstdint>

#include "engine/color.h"

// Every shading setting at the time of the last update, mirrored field by field from the parameter block.
// Plain data: written by the map on the main thread, read concurrently by evaluation.

namespace huewright {

struct ShadingParams {
  std::int32_t map1Enabled = 1;
  std::int32_t map2Enabled = 1;
  std::int32_t map3Enabled = 1;
  Color color1{1.0f, 0.0f, 0.0f};
  Color color2{0.0f, 1.0f, 0.0f};
  Color color3{0.0f, 0.0f, 1.0f};
  Color masterTint{1.0f, 1.0f, 1.0f};
  Color lowTint{1.0f, 1.0f, 1.0f};
  Color midTint{1.0f, 1.0f, 1.0f};
  Color highlightTint{1.0f, 1.0f, 1.0f};
  std::int32_t redOperation = 1;    // ChannelOp::Red
  std::int32_t greenOperation = 2;  // ChannelOp::Green
  std::int32_t blueOperation = 3;   // ChannelOp::Blue
  std::int32_t alphaOperation = 0;  // ChannelOp::PassThrough
  std::int32_t globalOperation = 0;  // GlobalOp::Copy
  std::int32_t redSource = 0;  // ChannelSource::Background
  std::int32_t greenSource = 0;
  std::int32_t blueSource = 0;
  std::int32_t alphaSource = 0;
  float blend = 1.0f;
  float hueOffsetMaster = 0.0f;
  float satMultMaster = 1.0f;
  float masterTintValue = 0.0f;
  float masterTintStrength = 0.0f;
  float lowTintValue = 0.0f;
  float lowTintStrength = 0.0f;
  float midTintValue = 0.0f;
  float midTintStrength = 0.0f;
  float highlightTintValue = 0.0f;
  float highlightTintStrength = 0.0f;
  float lowHueValue = 0.0f;
  float lowSatValue = 1.0f;
  float midHueValue = 0.0f;
  float midSatValue = 1.0f;
  float highlightHueValue = 0.0f;
  float highlightSatValue = 1.0f;
  float inputLow = 0.0f;
  float inputGamma = 1.0f;
  float inputHigh = 1.0f;
  float outputLow = 0.0f;
  float outputHigh = 1.0f;
  float lowRangeExp = 1.0f;
  float highRangeExp = 1.0f;
  float lowRangeBaseline = 0.5f;
  float highRangeBaseline = 0.5f;
  // The first update overwrites it; until then a working mode converts back, the parameter's own default.
  std::int32_t revertWorkMode = 1;
};

}  // namespace huewright
