#pragma once

#include "engine/blend.h"
#include "engine/channel_stages.h"
#include "engine/color.h"
#include "engine/color_conversions.h"
#include "engine/color_of.h"
#include "engine/global_stages.h"
#include "engine/levels.h"
#include "engine/master_stage.h"
#include "engine/prepared_grade.h"
#include "engine/range_stages.h"
#include "engine/shading_params.h"

// The colour engine's entry: one output colour from three resolved input colours and the settings. Re-entrant;
// reads only its arguments and writes nothing else. The pipeline is written once over lanes; EvalChannels is
// its one-sample form and the batch kernels its vector forms.

namespace huewright {

// The shading path: the grade prepared once per update.
AColor EvalChannels(const AColor& background, const AColor& foreground, const AColor& foregroundB,
                    const PreparedGrade& grade);

// The same from the record alone, preparing the grade for this one call.
AColor EvalChannels(const AColor& background, const AColor& foreground, const AColor& foregroundB,
                    const ShadingParams& params);

// The lightness that picks the tonal ranges for these inputs: that of the working colour after the channel and
// global stages, before the levels, exactly as EvalChannels measures it.
float RangeLightness(const AColor& background, const AColor& foreground, const AColor& foregroundB,
                     const PreparedGrade& grade);

namespace lanes {
namespace {

// The channel and global stages: the working colour the levels and the ranges start from.
template <class V>
inline ColorOf<V> CombineInputs(const ColorOf<V>& background, const ColorOf<V>& foreground,
                                const ColorOf<V>& foregroundB, const PreparedGrade& grade) {
  if (grade.channelsPassBackground) return background;  // the default settings select the background itself
  const ShadingParams& params = grade.params;
  ColorOf<V> workColor = ApplyGlobalOp(background, SelectChannels(background, foreground, foregroundB, params), params);
  OverrideComponents(workColor, background, foreground, foregroundB, params);
  RevertWorkingMode(workColor, params);
  RestorePassThrough(workColor, background, params);
  return workColor;
}

// The stages from the levels on, over the working colour the channel stages gave.
template <class V>
inline ColorOf<V> GradeWorkColor(ColorOf<V> workColor, const ColorOf<V>& background, const PreparedGrade& grade) {
  // Taken once, before the levels, so the levels never move a point from one tonal range to another.
  const V rangeLightness = HlsLightness(workColor);
  ApplyLevels(workColor, grade);

  const RangeWeightsOf<V> weights = WeighRanges(rangeLightness, grade.shape);
  ApplyRangeTint(ToneRange::Shadows, workColor, rangeLightness, grade, weights);
  ApplyRangeTint(ToneRange::Midtones, workColor, rangeLightness, grade, weights);
  ApplyRangeTint(ToneRange::Highlights, workColor, rangeLightness, grade, weights);
  ApplyRangeHueSaturation(workColor, grade, weights);

  ApplyMasterAdjustments(workColor, grade);
  ApplyBlend(workColor, background, grade);
  return workColor;
}

template <class V>
inline ColorOf<V> EvalStages(const ColorOf<V>& background, const ColorOf<V>& foreground,
                             const ColorOf<V>& foregroundB, const PreparedGrade& grade) {
  return GradeWorkColor(CombineInputs(background, foreground, foregroundB, grade), background, grade);
}

}  // namespace
}  // namespace lanes
}  // namespace huewright
