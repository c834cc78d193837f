#pragma once

#include <type_traits>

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

// The working colour after the channel, global and levels stages (before the range stages), exactly as
// EvalChannels forms it.
AColor ChannelAndLevelStages(const AColor& background, const AColor& foreground, const AColor& foregroundB,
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

// What a sample (or a vector of samples) carries from one stage to the next, from the levels on.
template <class V>
struct GradeState {
  ColorOf<V> work;
  ColorOf<V> background;  // for the final blend
  V rangeLightness;
  RangeWeightsOf<V> weights;
  RangeTintOf<V> tint;  // between a tint's two halves
};

// The stages from the levels on, in their order. each(step) runs step on every state it holds before the next
// step starts: one sample's state for the per-sample path, a tile of vectors for the batch kernels, where a step's
// constants then stay in registers across the tile and its live values are only its own.
template <class V, class Each>
inline void GradeStages(Each&& each, const PreparedGrade& grade) {
  each([&](GradeState<V>& s) {
    // Taken once, before the levels, so the levels never move a point from one tonal range to another.
    s.rangeLightness = HlsLightness(s.work);
    ApplyLevels(s.work, grade);
  });
  each([&](GradeState<V>& s) { s.weights = WeighRanges(s.rangeLightness, grade.shape); });
  // A stage that cannot act skips its pass whole.
  const auto tint = [&](ToneRange range) {
    if (!grade.Range(range).tintActs) return;
    if constexpr (std::is_same_v<V, float>) {
      // One sample takes the step whole, which spares it the second half's tests.
      each([&](GradeState<V>& s) { ApplyRangeTint(range, s.work, s.rangeLightness, grade, s.weights); });
    } else {
      each([&](GradeState<V>& s) { BeginRangeTint(range, s.work, s.rangeLightness, grade, s.weights, s.tint); });
      each([&](GradeState<V>& s) { EndRangeTint(range, s.work, s.rangeLightness, grade, s.weights, s.tint); });
    }
  };
  tint(ToneRange::Shadows);
  tint(ToneRange::Midtones);
  tint(ToneRange::Highlights);
  each([&](GradeState<V>& s) { ApplyRangeHueSaturation(s.work, grade, s.weights); });
  if (grade.master.acts) {
    each([&](GradeState<V>& s) { ApplyMasterTint(s.work, grade.master); });
    each([&](GradeState<V>& s) { ApplyMasterSaturation(s.work, grade.master); });
  }
  if (grade.blend.acts) each([&](GradeState<V>& s) { ApplyBlend(s.work, s.background, grade); });
}

// The same over one state.
template <class V>
inline ColorOf<V> GradeWorkColor(const ColorOf<V>& workColor, const ColorOf<V>& background,
                                 const PreparedGrade& grade) {
  GradeState<V> state{.work = workColor, .background = background, .rangeLightness = {}, .weights = {}, .tint = {}};
  GradeStages<V>([&](auto&& step) { step(state); }, grade);
  return state.work;
}

template <class V>
inline ColorOf<V> EvalStages(const ColorOf<V>& background, const ColorOf<V>& foreground,
                             const ColorOf<V>& foregroundB, const PreparedGrade& grade) {
  return GradeWorkColor(CombineInputs(background, foreground, foregroundB, grade), background, grade);
}

}  // namespace
}  // namespace lanes
}  // namespace huewright
