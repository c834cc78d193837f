/*
 * Derives from one settings record the flags, reciprocals and hues that the stages read for each
 * sample. PrepareGrade copies the record, then fills the levels, the range shape, the three
 * ranges, the master adjustments and the final blend. Nothing here depends on a pixel, so the
 * result holds until the record changes and must then be built again.
 */
#include "engine/prepared_grade.h"

#include "engine/channel_stages.h"
#include "engine/exact_tests.h"
#include "engine/tone_helpers.h"

namespace huewright {
namespace {

// The tint flag tests the raw offset, while hueTurn arrives already guarded and wrapped. A shadows
// offset of -0.2 therefore counts as a setting that acts although its turn is 0.
PreparedRange PrepareRange(float tintHue, float strength, float hueOffset, float saturation, float hueTurn) {
  return {.tintActs = !TintSettingsNeutral(strength, saturation, hueOffset),
          .tintHue = SharedHueOf(lanes::LimitTintHue(tintHue)),
          .tintStrength = strength,
          .saturation = saturation,
          .hueTurn = hueTurn};
}

}  // namespace

PreparedGrade PrepareGrade(const ShadingParams& p) {
  PreparedGrade grade{};
  grade.params = p;
  grade.channelsPassBackground = ChannelsPassBackground(p);

  // A zero difference makes the reciprocal below infinite, which the threshold flag marks.
  // Otherwise (x - low) / d equals x * reciprocal - offset: low 0.25 and high 0.75 give reciprocal
  // 2 and offset 0.5.
  const float d = p.inputHigh - p.inputLow;
  grade.input = {.acts = (ZeroTerm(p.inputLow) | OneTerm(p.inputGamma) | OneTerm(p.inputHigh)) != 0,
                 .threshold = d == 0.0f,
                 .low = p.inputLow,
                 .gamma = PowerExponent::Of(p.inputGamma),
                 .reciprocal = 1.0f / d,
                 .offset = p.inputLow / d};
  grade.output = {.acts = (ZeroTerm(p.outputLow) | OneTerm(p.outputHigh)) != 0,
                  .low = p.outputLow,
                  .range = p.outputHigh - p.outputLow};

  // The reciprocals scale a distance from the baseline to 0..1: a high baseline of 0.6 gives 2.5,
  // so lightness 0.8 lies at 0.5.
  grade.shape = {.lowBaseline = p.lowRangeBaseline,
                 .lowReciprocal = 1.0f / p.lowRangeBaseline,
                 .lowExponent = PowerExponent::Of(p.lowRangeExp),
                 .highBaseline = p.highRangeBaseline,
                 .highReciprocal = 1.0f / (1.0f - p.highRangeBaseline),
                 .highExponent = PowerExponent::Of(p.highRangeExp)};

  // The hue guards differ by range: shadows and highlights turn only for an offset above 0, the midtones for any
  // offset below 1 (a negative one turns backward by way of the wrap).
  grade.shadows = PrepareRange(p.lowTintValue, p.lowTintStrength, p.lowHueValue, p.lowSatValue,
                               p.lowHueValue > 0.0f ? lanes::WrapHue(p.lowHueValue) : 0.0f);
  grade.midtones = PrepareRange(p.midTintValue, p.midTintStrength, p.midHueValue, p.midSatValue,
                                p.midHueValue < 1.0f ? lanes::WrapHue(p.midHueValue) : 0.0f);
  grade.highlights = PrepareRange(p.highlightTintValue, p.highlightTintStrength, p.highlightHueValue,
                                  p.highlightSatValue,
                                  p.highlightHueValue > 0.0f ? lanes::WrapHue(p.highlightHueValue) : 0.0f);

  grade.master = {.acts = !TintSettingsNeutral(p.masterTintStrength, p.satMultMaster, p.hueOffsetMaster),
                  .desaturates = p.satMultMaster < 1.0f,
                  .tintHue = SharedHueOf(lanes::LimitTintHue(p.masterTintValue)),
                  .strength = p.masterTintStrength,
                  .hueOffset = p.hueOffsetMaster,
                  .saturation = p.satMultMaster};

  // A blend of 1 or more, or not-a-number, fails the comparison and leaves the stage off.
  grade.blend = {.acts = p.blend < 1.0f, .weight = p.blend, .backgroundWeight = 1.0f - p.blend};
  return grade;
}

}  // namespace huewright
