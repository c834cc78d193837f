/*
 * Runs the float lane templates of the global operation and the working-mode revert on single
 * AColor values, the revert updating its argument in place.
 */
#include "engine/global_stages.h"

namespace huewright {

AColor ApplyGlobalOp(const AColor& background, const AColor& channelColor, const ShadingParams& params) {
  return lanes::AsAColor(ApplyGlobalOp(lanes::AsLanes(background), lanes::AsLanes(channelColor), params));
}

void RevertWorkingMode(AColor& workColor, const ShadingParams& params) {
  lanes::ColorOf<float> work = lanes::AsLanes(workColor);
  RevertWorkingMode(work, params);
  workColor = lanes::AsAColor(work);
}

}  // namespace huewright
