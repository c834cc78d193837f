#pragma once

#include "engine/color.h"

// Colour helpers shared by the range stages and the master stage.

namespace huewright {

// (0.3 R + 0.59 G) + 0.11 B; alpha plays no part.
float TintLuminance(const AColor& c);

// Mixes toward the 0.299 / 0.587 / 0.114 luma by factor k (0 gives the grey); alpha unchanged.
AColor DesaturateToLuma(const AColor& c, float k);

// Multiplies the HLS saturation by k, through HLS and back.
AColor ScaleSaturationHls(const AColor& c, float k);

// Above 1 loses 1, then below 0 gains 1; once each, strictly, so 0 and 1 stay as they are.
float WrapHue(float hue);

// Adds an offset to the HSV hue, wrapped.
AColor RotateHue(const AColor& c, float offset);

// RotateHue for a colour already converted to HSV, so several turns of one colour convert it once.
AColor RotateHueOfHsv(AColor hsv, float offset);

}  // namespace huewright
