/*
 * Gives single-colour callers the range stages that the lanes templates implement, by running them
 * with one float per lane. Colours and weights are converted to lane types, the template does the
 * work, and the colour is converted back. The forms that take a settings record prepare it first
 * and then use the prepared form, so both follow the same arithmetic.
 */
#include "engine/range_stages.h"

namespace huewright {
namespace {

lanes::RangeWeightsOf<float> WeightsAsLanes(const RangeWeights& w) { return {w.shadows, w.midtones, w.highlights}; }

}  // namespace

RangeWeights ComputeRangeWeights(float lightness, const RangeShape& shape) {
  const lanes::RangeWeightsOf<float> w = lanes::WeighRanges(lightness, shape);
  return {w.shadows, w.midtones, w.highlights};
}

// Prepares the whole grade only to read its shape, so a loop over samples should keep a RangeShape
// and call the other form.
RangeWeights ComputeRangeWeights(float lightness, const ShadingParams& params) {
  return ComputeRangeWeights(lightness, PrepareGrade(params).shape);
}

float RangeWeight(ToneRange range, float lightness, const ShadingParams& params) {
  return WeightsAsLanes(ComputeRangeWeights(lightness, params)).Of(range);
}

void ApplyRangeTint(ToneRange range, AColor& workColor, float lightness, const PreparedGrade& grade,
                    const RangeWeights& weights) {
  // The lane type of this copy makes the call below resolve to the lanes template instead of this
  // function.
  lanes::ColorOf<float> work = lanes::AsLanes(workColor);
  ApplyRangeTint(range, work, lightness, grade, WeightsAsLanes(weights));
  workColor = lanes::AsAColor(work);
}

void ApplyRangeTint(ToneRange range, AColor& workColor, float lightness, const ShadingParams& params) {
  const PreparedGrade grade = PrepareGrade(params);
  ApplyRangeTint(range, workColor, lightness, grade, ComputeRangeWeights(lightness, grade.shape));
}

void ApplyRangeHueSaturation(AColor& workColor, const PreparedGrade& grade, const RangeWeights& weights) {
  lanes::ColorOf<float> work = lanes::AsLanes(workColor);
  ApplyRangeHueSaturation(work, grade, WeightsAsLanes(weights));
  workColor = lanes::AsAColor(work);
}

void ApplyRangeHueSaturation(AColor& workColor, float lightness, const ShadingParams& params) {
  // One prepared grade serves both the weights and the stage, so they cannot disagree on the
  // settings.
  const PreparedGrade grade = PrepareGrade(params);
  ApplyRangeHueSaturation(workColor, grade, ComputeRangeWeights(lightness, grade.shape));
}

}  // namespace huewright
