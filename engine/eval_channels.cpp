#include "engine/eval_channels.h"

namespace huewright {

// The engine builds as one translation unit; flattening inlines every stage into this one entry, which keeps the
// working colour in registers instead of passing it through memory between the stages.
__attribute__((flatten)) AColor EvalChannels(const AColor& background, const AColor& foreground,
                                             const AColor& foregroundB, const PreparedGrade& grade) {
  return lanes::AsAColor(
      lanes::EvalStages(lanes::AsLanes(background), lanes::AsLanes(foreground), lanes::AsLanes(foregroundB), grade));
}

AColor EvalChannels(const AColor& background, const AColor& foreground, const AColor& foregroundB,
                    const ShadingParams& params) {
  return EvalChannels(background, foreground, foregroundB, PrepareGrade(params));
}

float RangeLightness(const AColor& background, const AColor& foreground, const AColor& foregroundB,
                     const PreparedGrade& grade) {
  return HlsLightness(
      lanes::CombineInputs(lanes::AsLanes(background), lanes::AsLanes(foreground), lanes::AsLanes(foregroundB), grade));
}

}  // namespace huewright
