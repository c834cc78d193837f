/*
 * Runs the lane blend on single colours by converting to one-float lanes and back; the
 * ShadingParams overload prepares a grade on every call.
 */
#include "engine/blend.h"

namespace huewright {

void ApplyBlend(AColor& workColor, const AColor& background, const PreparedGrade& grade) {
  lanes::ColorOf<float> work = lanes::AsLanes(workColor);
  ApplyBlend(work, lanes::AsLanes(background), grade);
  workColor = lanes::AsAColor(work);
}

void ApplyBlend(AColor& workColor, const AColor& background, const ShadingParams& params) {
  ApplyBlend(workColor, background, PrepareGrade(params));
}

}  // namespace huewright
