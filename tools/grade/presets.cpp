#include "tools/grade/presets.h"

#include "tools/common/name_suggestions.h"
#include "tools/common/tool_error.h"

const std::vector<GradePreset>& GradePresets() {
  // The demo grade shows each stage at work on the chart: lifted blacks and a brighter middle (levels), cool
  // shadows, warm midtones and golden highlights (range tints), richer midtones and a slightly turned hue.
  // Each tint's swatch follows its value and strength, as the panel keeps them in step.
  static const std::vector<GradePreset> presets = {
      {"demo",
       "levels, cool shadows, warm mids, golden highlights, more saturation",
       {"inputLow=0.03", "inputGamma=0.8", "inputHigh=0.95", "outputLow=0.04", "outputHigh=0.97",
        "lowTintValue=0.6", "lowTintStrength=0.5",
        "midTintValue=0.07", "midTintStrength=0.25",
        "highlightTintValue=0.13", "highlightTintStrength=0.35",
        "midSatValue=1.4", "lowSatValue=1.1", "highlightSatValue=0.9", "midHueValue=0.02",
        "satMultMaster=1.1"}},
  };
  return presets;
}

const GradePreset& FindGradePreset(const std::string& name) {
  std::vector<std::string> names;
  for (const GradePreset& preset : GradePresets()) {
    if (name == preset.name) return preset;
    names.push_back(preset.name);
  }
  throw UsageError("unknown preset \"" + name + "\"", "use --preset " + JoinAlternatives(names));
}
