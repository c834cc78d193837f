/*
 * Applies the master tint and saturation to one colour through the template shared with the batch
 * kernels.
 */
#include "engine/master_stage.h"

namespace huewright {

void ApplyMasterAdjustments(AColor& workColor, const PreparedGrade& grade) {
  lanes::ColorOf<float> work = lanes::AsLanes(workColor);
  ApplyMasterAdjustments(work, grade);
  workColor = lanes::AsAColor(work);
}

// Prepares the whole grade again on each call.
void ApplyMasterAdjustments(AColor& workColor, const ShadingParams& params) {
  ApplyMasterAdjustments(workColor, PrepareGrade(params));
}

}  // namespace huewright
