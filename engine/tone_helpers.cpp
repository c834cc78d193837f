/*
 * Single-colour forms of the lane templates: each function repacks its AColor as float lanes,
 * calls the template of the same name and repacks any colour result.
 */
#include "engine/tone_helpers.h"

namespace huewright {

// The argument's lane type selects the template overload, so this does not call itself.
float TintLuminance(const AColor& c) { return TintLuminance(lanes::AsLanes(c)); }

// With k = 0.5, (1, 0, 0) has luma 0.299 and gives (0.6495, 0.1495, 0.1495).
AColor DesaturateToLuma(const AColor& c, float k) {
  return lanes::AsAColor(DesaturateToLuma(lanes::AsLanes(c), k));
}

bool SaturationBlowsUp(const AColor& rgb, float saturation) {
  return SaturationBlowsUp(lanes::AsLanes(rgb), saturation);
}

AColor ScaleSaturationHls(const AColor& c, float k) {
  return lanes::AsAColor(ScaleSaturationHls(lanes::AsLanes(c), k));
}

AColor RotateHueOfHsv(const AColor& rgb, AColor hsv, float offset) {
  return lanes::AsAColor(RotateHueOfHsv(lanes::AsLanes(rgb), lanes::AsLanes(hsv), offset));
}

// Hue 0.9 turned by 0.3 reaches 1.2 and wraps to 0.2.
AColor RotateHue(const AColor& c, float offset) { return lanes::AsAColor(RotateHue(lanes::AsLanes(c), offset)); }

AColor ApplyTintStep(const AColor& workColor, const TintStep& step) {
  const lanes::TintStepOf<float> lanesStep{.hue = SharedHueOf(step.hue),
                                           .saturationScale = step.saturationScale,
                                           .weight = step.weight,
                                           .hueOffset = step.hueOffset,
                                           .turnsHue = step.turnsHue};
  return lanes::AsAColor(ApplyTintStep(lanes::AsLanes(workColor), lanesStep));
}

}  // namespace huewright
