#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/shading_params.h"

// The "every stage active" grade that benchmarks and tests share, so their figures and checks mean the same
// settings: input and output levels, all three range tints, range hue and saturation, and the master tint, hue
// and saturation differ from neutral, and the ranges overlap so every tint and hue turn acts at most
// lightnesses. One table serves the record (engine), the parameter block (module) and the tool's --set.

namespace huewright::testing {

struct EveryStageSetting {
  const char* name;  // the parameter's internal name
  float value;
  float ShadingParams::*field;
};

inline constexpr std::array<EveryStageSetting, 26> kEveryStageActive = {{
    {"inputLow", 0.05f, &ShadingParams::inputLow},
    {"inputGamma", 1.2f, &ShadingParams::inputGamma},
    {"inputHigh", 0.95f, &ShadingParams::inputHigh},
    {"outputLow", 0.02f, &ShadingParams::outputLow},
    {"outputHigh", 0.98f, &ShadingParams::outputHigh},
    {"lowTintValue", 0.6f, &ShadingParams::lowTintValue},
    {"lowTintStrength", 0.4f, &ShadingParams::lowTintStrength},
    {"midTintValue", 0.1f, &ShadingParams::midTintValue},
    {"midTintStrength", 0.3f, &ShadingParams::midTintStrength},
    {"highlightTintValue", 0.15f, &ShadingParams::highlightTintValue},
    {"highlightTintStrength", 0.5f, &ShadingParams::highlightTintStrength},
    {"lowHueValue", 0.1f, &ShadingParams::lowHueValue},
    {"midHueValue", 0.05f, &ShadingParams::midHueValue},
    {"highlightHueValue", 0.2f, &ShadingParams::highlightHueValue},
    {"lowSatValue", 1.2f, &ShadingParams::lowSatValue},
    {"midSatValue", 0.9f, &ShadingParams::midSatValue},
    {"highlightSatValue", 1.4f, &ShadingParams::highlightSatValue},
    {"lowRangeBaseline", 0.7f, &ShadingParams::lowRangeBaseline},
    {"highRangeBaseline", 0.3f, &ShadingParams::highRangeBaseline},
    {"lowRangeExp", 1.5f, &ShadingParams::lowRangeExp},
    {"highRangeExp", 0.8f, &ShadingParams::highRangeExp},
    {"masterTintValue", 0.9f, &ShadingParams::masterTintValue},
    {"masterTintStrength", 0.2f, &ShadingParams::masterTintStrength},
    {"hueOffsetMaster", 0.05f, &ShadingParams::hueOffsetMaster},
    {"satMultMaster", 1.1f, &ShadingParams::satMultMaster},
    {"blend", 0.9f, &ShadingParams::blend},
}};

// The record with the table applied over the defaults.
inline ShadingParams EveryStageActive(ShadingParams params = {}) {
  for (const EveryStageSetting& setting : kEveryStageActive) params.*setting.field = setting.value;
  return params;
}

// The table as the tool's name=value assignments; nine significant digits give each float back exactly.
inline std::vector<std::string> EveryStageActiveAssignments() {
  std::vector<std::string> assignments;
  for (const EveryStageSetting& setting : kEveryStageActive) {
    char value[32];
    std::snprintf(value, sizeof value, "%.9g", static_cast<double>(setting.value));
    assignments.push_back(std::string(setting.name) + "=" + value);
  }
  return assignments;
}

}  // namespace huewright::testing
