#pragma once

#include "engine/color.h"
#include "engine/prepared_grade.h"
#include "engine/shading_params.h"

// Input levels (gamma power, then a stretch of inputLow..inputHigh onto 0..1) and output levels (0..1 onto
// outputLow..outputHigh), on red, green and blue only.

namespace huewright {

void ApplyLevels(AColor& workColor, const PreparedGrade& grade);
void ApplyLevels(AColor& workColor, const ShadingParams& params);

}  // namespace huewright
