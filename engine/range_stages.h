#pragma once

#include "engine/color.h"
#include "engine/prepared_grade.h"
#include "engine/shading_params.h"
#include "engine/tone_enums.h"
#include "engine/tone_helpers.h"

// Range weights of shadows, midtones and highlights over a lightness, and the stages they weigh.

namespace huewright {

struct RangeWeights {
  float shadows;
  float midtones;
  float highlights;
};

// All three weights at once; each equals RangeWeight of its range.
RangeWeights ComputeRangeWeights(float lightness, const RangeShape& shape);
RangeWeights ComputeRangeWeights(float lightness, const ShadingParams& params);

float RangeWeight(ToneRange range, float lightness, const ShadingParams& params);

// Blends in the range's tint and raises the HSV value by the luminance the blend changed. The weights are those
// of this lightness, so one evaluation computes them once.
void ApplyRangeTint(ToneRange range, AColor& workColor, float lightness, const PreparedGrade& grade,
                    const RangeWeights& weights);
void ApplyRangeTint(ToneRange range, AColor& workColor, float lightness, const ShadingParams& params);

// Each range's saturation multiplier and hue offset, weighted.
void ApplyRangeHueSaturation(AColor& workColor, const PreparedGrade& grade, const RangeWeights& weights);
void ApplyRangeHueSaturation(AColor& workColor, float lightness, const ShadingParams& params);

}  // namespace huewright
