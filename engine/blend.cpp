#include "engine/blend.h"

namespace huewright {

void ApplyBlend(AColor& workColor, const AColor& background, const ShadingParams& params) {
  const float blend = params.blend;
  if (!(blend < 1.0f)) return;
  const AColor scaledWork = workColor * blend;
  const AColor scaledBackground = background * (1.0f - blend);
  workColor = scaledWork + scaledBackground;
}

}  // namespace huewright
