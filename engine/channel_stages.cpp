/*
 * Gives the lane templates of the channel stages a single-colour form: each wrapper converts its
 * colours to one-float lanes, calls the template of the same name and converts the result back.
 * The two in-place stages write only workColor. The settings test at the end touches no colours.
 */
#include "engine/channel_stages.h"

namespace huewright {

AColor SelectChannels(const AColor& background, const AColor& foreground, const AColor& foregroundB,
                      const ShadingParams& params) {
  return lanes::AsAColor(
      SelectChannels(lanes::AsLanes(background), lanes::AsLanes(foreground), lanes::AsLanes(foregroundB), params));
}

void OverrideComponents(AColor& workColor, const AColor& background, const AColor& foreground,
                        const AColor& foregroundB, const ShadingParams& params) {
  lanes::ColorOf<float> work = lanes::AsLanes(workColor);
  OverrideComponents(work, lanes::AsLanes(background), lanes::AsLanes(foreground), lanes::AsLanes(foregroundB),
                     params);
  workColor = lanes::AsAColor(work);
}

void RestorePassThrough(AColor& workColor, const AColor& background, const ShadingParams& params) {
  lanes::ColorOf<float> work = lanes::AsLanes(workColor);
  RestorePassThrough(work, lanes::AsLanes(background), params);
  workColor = lanes::AsAColor(work);
}

bool ChannelsPassBackground(const ShadingParams& params) {
  // Each difference is 0 exactly when its field holds the value asked for; ORed together they need one jump.
  const auto differs = [](std::int32_t field, auto wanted) {
    // XOR leaves 0 only for equal values (1 ^ 1 = 0, 1 ^ 3 = 2), and OR cannot cancel a nonzero
    // bit as a sum could.
    return static_cast<std::uint32_t>(field) ^ static_cast<std::uint32_t>(wanted);
  };
  const std::uint32_t differences =
      differs(params.redOperation, ChannelOp::Red) | differs(params.redSource, ChannelSource::Background) |
      differs(params.greenOperation, ChannelOp::Green) | differs(params.greenSource, ChannelSource::Background) |
      differs(params.blueOperation, ChannelOp::Blue) | differs(params.blueSource, ChannelSource::Background) |
      differs(params.globalOperation, GlobalOp::Copy);
  // Alpha needs no source test, since a passed-through channel never reads its source; operations
  // outside the list count as pass-through here too.
  return differences == 0 && lanes::IsPassThrough(params.alphaOperation);
}

}  // namespace huewright
