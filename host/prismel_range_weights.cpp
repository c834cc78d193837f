// The map's range weights for tools: the engine's own weights over the grade prepared at the last update, so they
// are bit for bit those the range stages use.

#include "engine/eval_channels.h"
#include "engine/range_stages.h"
#include "host/prismel.h"

namespace {

huewright::RangeWeightValues ToValues(const huewright::RangeWeights& weights) {
  return {weights.shadows, weights.midtones, weights.highlights};
}

}  // namespace

huewright::RangeWeightValues Prismel::WeightsForLightness(float lightness) {
  return ToValues(huewright::ComputeRangeWeights(lightness, grade.shape));
}

huewright::RangeWeightValues Prismel::WeightsAt(ShadeContext& sc) {
  const auto [background, foreground, foregroundB] = ResolveInputs(sc);
  return WeightsForLightness(huewright::RangeLightness(background, foreground, foregroundB, grade));
}
