#include "engine/channel_stages.h"

#include "engine/color_conversions.h"
#include "engine/tone_enums.h"

namespace huewright {
namespace {

// An operation outside the list acts as "Do Nothing (Pass Through BG)" in all three stages, so a corrupt value
// keeps the background's channel instead of inventing one.
bool IsPassThrough(std::int32_t operation) {
  return operation == static_cast<std::int32_t>(ChannelOp::PassThrough) ||
         static_cast<std::uint32_t>(operation) > static_cast<std::uint32_t>(ChannelOp::Saturation);
}

bool IsOverride(std::int32_t operation) {
  return operation >= static_cast<std::int32_t>(ChannelOp::Hue) &&
         operation <= static_cast<std::int32_t>(ChannelOp::Saturation);
}

// A source outside the list reads the background, for the selection and the override alike.
const AColor& SourceColor(std::int32_t source, const AColor& background, const AColor& foreground,
                          const AColor& foregroundB) {
  switch (source) {
    case static_cast<std::int32_t>(ChannelSource::Foreground): return foreground;
    case static_cast<std::int32_t>(ChannelSource::ForegroundB): return foregroundB;
    default: return background;
  }
}

struct Inputs {
  const AColor& background;
  const AColor& foreground;
  const AColor& foregroundB;
};

float SelectedChannel(std::int32_t operation, std::int32_t source, const Inputs& in, float backgroundChannel) {
  switch (operation) {
    case static_cast<std::int32_t>(ChannelOp::Red): return SourceColor(source, in.background, in.foreground, in.foregroundB).r;
    case static_cast<std::int32_t>(ChannelOp::Green): return SourceColor(source, in.background, in.foreground, in.foregroundB).g;
    case static_cast<std::int32_t>(ChannelOp::Blue): return SourceColor(source, in.background, in.foreground, in.foregroundB).b;
    case static_cast<std::int32_t>(ChannelOp::Alpha): return SourceColor(source, in.background, in.foreground, in.foregroundB).a;
    case static_cast<std::int32_t>(ChannelOp::Black): return 0.0f;
    case static_cast<std::int32_t>(ChannelOp::White): return 1.0f;
    case static_cast<std::int32_t>(ChannelOp::MidGrey): return 0.5f;
    default: return backgroundChannel;  // pass-through, the placeholders of operations 8-11, unknown values
  }
}

void OverrideChannel(std::int32_t operation, std::int32_t source, const Inputs& in, float& component) {
  if (!IsOverride(operation)) return;
  const AColor& color = SourceColor(source, in.background, in.foreground, in.foregroundB);
  const bool fromHls = operation == static_cast<std::int32_t>(ChannelOp::Hue) ||
                       operation == static_cast<std::int32_t>(ChannelOp::Luminance);
  const AColor converted = fromHls ? RgbToHls(color) : RgbToHsv(color);
  switch (operation) {
    case static_cast<std::int32_t>(ChannelOp::Hue): component = Hue(converted); break;
    case static_cast<std::int32_t>(ChannelOp::Luminance): component = Lightness(converted); break;
    case static_cast<std::int32_t>(ChannelOp::Value): component = HsvValue(converted); break;
    default: component = HsvSaturation(converted); break;
  }
}

void RestoreChannel(std::int32_t operation, float backgroundChannel, float& component) {
  if (IsPassThrough(operation)) component = backgroundChannel;
}

}  // namespace

AColor SelectChannels(const AColor& background, const AColor& foreground, const AColor& foregroundB,
                      const ShadingParams& params) {
  const Inputs in{background, foreground, foregroundB};
  return {SelectedChannel(params.redOperation, params.redSource, in, background.r),
          SelectedChannel(params.greenOperation, params.greenSource, in, background.g),
          SelectedChannel(params.blueOperation, params.blueSource, in, background.b),
          SelectedChannel(params.alphaOperation, params.alphaSource, in, background.a)};
}

void OverrideComponents(AColor& workColor, const AColor& background, const AColor& foreground,
                        const AColor& foregroundB, const ShadingParams& params) {
  const Inputs in{background, foreground, foregroundB};
  OverrideChannel(params.redOperation, params.redSource, in, workColor.r);
  OverrideChannel(params.greenOperation, params.greenSource, in, workColor.g);
  OverrideChannel(params.blueOperation, params.blueSource, in, workColor.b);
  OverrideChannel(params.alphaOperation, params.alphaSource, in, workColor.a);
}

bool ChannelsPassBackground(const ShadingParams& params) {
  // Each difference is 0 exactly when its field holds the value asked for; ORed together they need one jump.
  const auto differs = [](std::int32_t field, auto wanted) {
    return static_cast<std::uint32_t>(field) ^ static_cast<std::uint32_t>(wanted);
  };
  const std::uint32_t differences =
      differs(params.redOperation, ChannelOp::Red) | differs(params.redSource, ChannelSource::Background) |
      differs(params.greenOperation, ChannelOp::Green) | differs(params.greenSource, ChannelSource::Background) |
      differs(params.blueOperation, ChannelOp::Blue) | differs(params.blueSource, ChannelSource::Background) |
      differs(params.globalOperation, GlobalOp::Copy);
  return differences == 0 && IsPassThrough(params.alphaOperation);
}

void RestorePassThrough(AColor& workColor, const AColor& background, const ShadingParams& params) {
  RestoreChannel(params.redOperation, background.r, workColor.r);
  RestoreChannel(params.greenOperation, background.g, workColor.g);
  RestoreChannel(params.blueOperation, background.b, workColor.b);
  RestoreChannel(params.alphaOperation, background.a, workColor.a);
}

}  // namespace huewright
