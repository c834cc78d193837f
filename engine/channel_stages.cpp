#include "engine/channel_stages.h"

#include "engine/color_conversions.h"
#include "engine/tone_enums.h"

namespace huewright {
namespace {

// An operation outside the list acts as "Do Nothing (Pass Through BG)" in all three stages, so a corrupt value
// keeps the background's channel instead of inventing one.
ChannelOp ToChannelOp(std::int32_t value) {
  if (value < 0 || value > static_cast<std::int32_t>(ChannelOp::Saturation)) return ChannelOp::PassThrough;
  return static_cast<ChannelOp>(value);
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

float SelectedChannel(std::int32_t operation, const AColor& source, float backgroundChannel) {
  switch (ToChannelOp(operation)) {
    case ChannelOp::Red: return source.r;
    case ChannelOp::Green: return source.g;
    case ChannelOp::Blue: return source.b;
    case ChannelOp::Alpha: return source.a;
    case ChannelOp::Black: return 0.0f;
    case ChannelOp::White: return 1.0f;
    case ChannelOp::MidGrey: return 0.5f;
    default: return backgroundChannel;  // pass-through and the placeholders of operations 8-11
  }
}

void OverrideChannel(std::int32_t operation, const AColor& source, float& component) {
  switch (ToChannelOp(operation)) {
    case ChannelOp::Hue: component = RgbToHls(source).r; break;
    case ChannelOp::Luminance: component = RgbToHls(source).g; break;
    case ChannelOp::Value: component = RgbToHsv(source).b; break;
    case ChannelOp::Saturation: component = RgbToHsv(source).g; break;
    default: break;
  }
}

void RestoreChannel(std::int32_t operation, float backgroundChannel, float& component) {
  if (ToChannelOp(operation) == ChannelOp::PassThrough) component = backgroundChannel;
}

}  // namespace

AColor SelectChannels(const AColor& background, const AColor& foreground, const AColor& foregroundB,
                      const ShadingParams& params) {
  const auto source = [&](std::int32_t s) -> const AColor& {
    return SourceColor(s, background, foreground, foregroundB);
  };
  return {SelectedChannel(params.redOperation, source(params.redSource), background.r),
          SelectedChannel(params.greenOperation, source(params.greenSource), background.g),
          SelectedChannel(params.blueOperation, source(params.blueSource), background.b),
          SelectedChannel(params.alphaOperation, source(params.alphaSource), background.a)};
}

void OverrideComponents(AColor& workColor, const AColor& background, const AColor& foreground,
                        const AColor& foregroundB, const ShadingParams& params) {
  const auto source = [&](std::int32_t s) -> const AColor& {
    return SourceColor(s, background, foreground, foregroundB);
  };
  OverrideChannel(params.redOperation, source(params.redSource), workColor.r);
  OverrideChannel(params.greenOperation, source(params.greenSource), workColor.g);
  OverrideChannel(params.blueOperation, source(params.blueSource), workColor.b);
  OverrideChannel(params.alphaOperation, source(params.alphaSource), workColor.a);
}

void RestorePassThrough(AColor& workColor, const AColor& background, const ShadingParams& params) {
  RestoreChannel(params.redOperation, background.r, workColor.r);
  RestoreChannel(params.greenOperation, background.g, workColor.g);
  RestoreChannel(params.blueOperation, background.b, workColor.b);
  RestoreChannel(params.alphaOperation, background.a, workColor.a);
}

}  // namespace huewright
