#pragma once

#include <array>

#include "engine/color_conversions.h"
#include "engine/power_exponent.h"
#include "engine/shading_params.h"
#include "engine/tone_enums.h"

// The settings record together with everything the stages derive from the settings alone: which stages can
// act, and the reciprocals, limited hues and complements they use. Built once when the record changes, so a
// sample only reads it; each derived value is formed with the same single-precision operations a stage would
// use, so it is the same float.

namespace huewright {

// One tonal range's tint and hue and saturation settings.
struct PreparedRange {
  bool tintActs;       // not all of strength 0, saturation multiplier 1 and hue offset 0
  SharedHue tintHue;   // limited below a whole turn
  float tintStrength;
  float saturation;    // the range's saturation multiplier
  float hueTurn;       // the wrapped offset its copy turns by; 0 where the range's guard keeps the hue
};

struct InputLevels {
  bool acts;           // not all of black point 0, gamma 1 and white point 1
  bool threshold;      // black point equal to white point: the stretch has no slope left
  float low;
  PowerExponent gamma;  // prepared once: every sample's power reads it
  float reciprocal;    // 1 / (high - low)
  float offset;        // low / (high - low)
};

struct OutputLevels {
  bool acts;           // not both of low 0 and high 1
  float low;
  float range;         // high - low
};

struct RangeShape {
  float lowBaseline;
  float lowReciprocal;   // 1 / lowBaseline
  PowerExponent lowExponent;   // prepared once, as the gamma
  float highBaseline;
  float highReciprocal;  // 1 / (1 - highBaseline)
  PowerExponent highExponent;
};

struct MasterAdjustments {
  bool acts;           // not all of strength 0, saturation multiplier 1 and hue offset 0
  bool desaturates;    // saturation multiplier below 1: the luma mix instead of the trip through HLS
  SharedHue tintHue;   // limited below a whole turn
  float strength;
  float hueOffset;
  float saturation;
};

struct FinalBlend {
  bool acts;              // blend below 1
  float weight;           // blend
  float backgroundWeight; // 1 - blend
};

struct PreparedGrade {
  ShadingParams params;  // the record itself, for the channel stages and the inputs
  bool channelsPassBackground;
  InputLevels input;
  OutputLevels output;
  RangeShape shape;
  PreparedRange shadows;
  PreparedRange midtones;
  PreparedRange highlights;
  MasterAdjustments master;
  FinalBlend blend;

  const PreparedRange& Range(ToneRange range) const {
    switch (range) {
      case ToneRange::Shadows: return shadows;
      case ToneRange::Highlights: return highlights;
      default: return midtones;
    }
  }
};

PreparedGrade PrepareGrade(const ShadingParams& params);

}  // namespace huewright
