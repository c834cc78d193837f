/*
 * Runs the levels template on one colour, with a float per channel.
 */
#include "engine/levels.h"

namespace huewright {

void ApplyLevels(AColor& workColor, const PreparedGrade& grade) {
  lanes::ColorOf<float> work = lanes::AsLanes(workColor);
  // Argument-dependent lookup picks the template in lanes.
  ApplyLevels(work, grade);
  workColor = lanes::AsAColor(work);
}

void ApplyLevels(AColor& workColor, const ShadingParams& params) { ApplyLevels(workColor, PrepareGrade(params)); }

}  // namespace huewright
