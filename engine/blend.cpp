#include "engine/blend.h"

namespace huewright {

void ApplyBlend(AColor& workColor, const AColor& background, const PreparedGrade& grade) {
  if (!grade.blend.acts) return;
  const AColor scaledWork = workColor * grade.blend.weight;
  const AColor scaledBackground = background * grade.blend.backgroundWeight;
  workColor = scaledWork + scaledBackground;
}

void ApplyBlend(AColor& workColor, const AColor& background, const ShadingParams& params) {
  ApplyBlend(workColor, background, PrepareGrade(params));
}

}  // namespace huewright
