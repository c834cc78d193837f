/*
 * Runs a grade as a plain sequence of stage calls, for comparison with the combined evaluation.
 * The first half settles one working colour from the three inputs; the second grades that colour
 * and blends it over the background. Each stage changes the colour the previous one left, so the
 * order of calls is part of the result.
 */
#pragma once

#include "engine/blend.h"
#include "engine/channel_stages.h"
#include "engine/color_conversions.h"
#include "engine/global_stages.h"
#include "engine/levels.h"
#include "engine/master_stage.h"
#include "engine/range_stages.h"
#include "engine/shading_params.h"

// The stages called one by one through their own entry points, each range stage computing its weights itself:
// what EvalChannels must equal bit for bit.

namespace huewright::testing {

inline AColor ChannelPart(const AColor& background, const AColor& foreground, const AColor& foregroundB,
                          const ShadingParams& p) {
  AColor work = ApplyGlobalOp(background, SelectChannels(background, foreground, foregroundB, p), p);
  OverrideComponents(work, background, foreground, foregroundB, p);
  RevertWorkingMode(work, p);
  RestorePassThrough(work, background, p);
  return work;
}

inline AColor StageByStage(const AColor& background, const AColor& foreground, const AColor& foregroundB,
                           const ShadingParams& p) {
  AColor work = ChannelPart(background, foreground, foregroundB, p);
  const AColor hls = RgbToHls(work);
  // Measured before the levels and shared by all the range stages, so neither the levels nor a
  // tint can move a colour into another tone range.
  const float lightness = Lightness(hls);
  ApplyLevels(work, p);
  ApplyRangeTint(ToneRange::Shadows, work, lightness, p);
  ApplyRangeTint(ToneRange::Midtones, work, lightness, p);
  ApplyRangeTint(ToneRange::Highlights, work, lightness, p);
  ApplyRangeHueSaturation(work, lightness, p);
  ApplyMasterAdjustments(work, p);
  ApplyBlend(work, background, p);
  return work;
}

}  // namespace huewright::testing
