#pragma once

#include "engine/color.h"
#include "engine/shading_params.h"

// The global operation that combines the background with the selected channels, and the working modes' revert.

namespace huewright {

AColor ApplyGlobalOp(const AColor& background, const AColor& channelColor, const ShadingParams& params);

// Converts a working-mode colour back to RGB when revertWorkMode is set; otherwise nothing.
void RevertWorkingMode(AColor& workColor, const ShadingParams& params);

}  // namespace huewright
