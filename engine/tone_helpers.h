#pragma once

#include "engine/color.h"

// Colour helpers shared by the range stages and the master stage.

namespace huewright {

// (0.3 R + 0.59 G) + 0.11 B; alpha plays no part.
float TintLuminance(const AColor& c);

// Mixes toward the 0.299 / 0.587 / 0.114 luma by factor k (0 gives the grey); alpha unchanged.
AColor DesaturateToLuma(const AColor& c, float k);

// Multiplies the HLS saturation by k, through HLS and back. A finite colour whose HLS saturation is not finite
// (lightness exactly 1 of an HDR colour such as (2, 0, 0), or max + min 0 with a negative channel) comes back
// unchanged: the conversion would otherwise turn it into not-a-number.
AColor ScaleSaturationHls(const AColor& c, float k);

// Above 1 loses 1, then below 0 gains 1; once each, strictly, so 0 and 1 stay as they are.
float WrapHue(float hue);

// Adds an offset to the HSV hue, wrapped. A finite colour whose HSV saturation is not finite (max 0, min below
// 0) comes back unchanged.
AColor RotateHue(const AColor& c, float offset);

// RotateHue for a colour already converted to HSV, so several turns of one colour convert it once; rgb is the
// colour hsv came from, returned as it is when the saturation guard of RotateHue applies.
AColor RotateHueOfHsv(const AColor& rgb, AColor hsv, float offset);

// True when the red, green and blue of rgb are finite but the saturation derived from them is not: a division
// by zero inside a conversion, which the colour stages then skip rather than spread not-a-numbers.
bool SaturationBlowsUp(const AColor& rgb, float saturation);

// The saturation of a tint colour for a colour of HLS lightness Lh: (1 - Lh) * 2, and 0 above Lh = 1, where a
// negative saturation would turn the tint to the complementary hue (white and brighter stay neutral instead).
float TintSaturation(float lightness);

// A tint hue limited to 0..0.999, so the conversion never meets a hue of a whole turn.
float LimitTintHue(float hue);

// The tint colour blended in with a weight, then the HSV value raised by the luminance the blend changed, and
// optionally the hue turned in the same conversion: the shared steps of the range tints and the master tint.
// Runs on the light that is there: components below 0 sit out (the steps see 0) and are added back after, so
// a tint cannot multiply a near-black colour's HSV saturation of thousands back into its channels.
struct TintStep {
  float hue;                // already limited below a whole turn (LimitTintHue)
  float saturationScale;    // the tint saturation (1 - Lh) * 2 is multiplied by this
  float weight;             // of the tint against the colour
  float hueOffset;          // added to the hue when turnsHue
  bool turnsHue;
};
AColor ApplyTintStep(const AColor& workColor, const TintStep& step);

}  // namespace huewright
