#pragma once

#include "engine/color.h"
#include "engine/prepared_grade.h"
#include "engine/shading_params.h"

// Master tint, hue offset and saturation multiplier over the whole colour.

namespace huewright {

void ApplyMasterAdjustments(AColor& workColor, const PreparedGrade& grade);
void ApplyMasterAdjustments(AColor& workColor, const ShadingParams& params);

}  // namespace huewright
