#include "engine/eval_channels.h"

#include "engine/blend.h"
#include "engine/channel_stages.h"
#include "engine/color_conversions.h"
#include "engine/global_stages.h"
#include "engine/levels.h"
#include "engine/master_stage.h"
#include "engine/range_stages.h"
#include "engine/tone_enums.h"

namespace huewright {
namespace {

// The channel and global stages: the working colour the levels and the ranges start from.
inline AColor CombineInputs(const AColor& background, const AColor& foreground, const AColor& foregroundB,
                            const PreparedGrade& grade) {
  const ShadingParams& params = grade.params;
  AColor workColor = background;
  if (!grade.channelsPassBackground) {  // the default settings select the background itself
    const AColor channelColor = SelectChannels(background, foreground, foregroundB, params);
    workColor = ApplyGlobalOp(background, channelColor, params);
    OverrideComponents(workColor, background, foreground, foregroundB, params);
    RevertWorkingMode(workColor, params);
    RestorePassThrough(workColor, background, params);
  }
  return workColor;
}

}  // namespace

// The engine builds as one translation unit; flattening inlines every stage into this one entry, which keeps the
// working colour in registers instead of passing it through memory between the stages.
__attribute__((flatten)) AColor EvalChannels(const AColor& background, const AColor& foreground,
                                             const AColor& foregroundB, const PreparedGrade& grade) {
  AColor workColor = CombineInputs(background, foreground, foregroundB, grade);

  // Taken once, before the levels, so the levels never move a point from one tonal range to another.
  const float rangeLightness = HlsLightness(workColor);
  ApplyLevels(workColor, grade);

  const RangeWeights weights = ComputeRangeWeights(rangeLightness, grade.shape);
  ApplyRangeTint(ToneRange::Shadows, workColor, rangeLightness, grade, weights);
  ApplyRangeTint(ToneRange::Midtones, workColor, rangeLightness, grade, weights);
  ApplyRangeTint(ToneRange::Highlights, workColor, rangeLightness, grade, weights);
  ApplyRangeHueSaturation(workColor, grade, weights);

  ApplyMasterAdjustments(workColor, grade);
  ApplyBlend(workColor, background, grade);
  return workColor;
}

AColor EvalChannels(const AColor& background, const AColor& foreground, const AColor& foregroundB,
                    const ShadingParams& params) {
  return EvalChannels(background, foreground, foregroundB, PrepareGrade(params));
}

float RangeLightness(const AColor& background, const AColor& foreground, const AColor& foregroundB,
                     const PreparedGrade& grade) {
  return HlsLightness(CombineInputs(background, foreground, foregroundB, grade));
}

AColor ChannelAndLevelStages(const AColor& background, const AColor& foreground, const AColor& foregroundB,
                             const PreparedGrade& grade) {
  AColor workColor = CombineInputs(background, foreground, foregroundB, grade);
  ApplyLevels(workColor, grade);
  return workColor;
}

}  // namespace huewright
