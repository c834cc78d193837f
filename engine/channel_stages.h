#pragma once

#include <cstdint>

#include "engine/color.h"
#include "engine/color_conversions.h"
#include "engine/color_of.h"
#include "engine/shading_params.h"
#include "engine/tone_enums.h"

// The three stages that carry out the per-channel operations and sources at their points of the pipeline. They
// branch on the settings only, so they run over lanes as they run on one sample.

namespace huewright {

// Operations 0-7; the background's channel stands in for operations 0 and 8-11.
AColor SelectChannels(const AColor& background, const AColor& foreground, const AColor& foregroundB,
                      const ShadingParams& params);

// Operations 8-11: the hue, lightness, value or saturation of the channel's source, after the global operation.
void OverrideComponents(AColor& workColor, const AColor& background, const AColor& foreground,
                        const AColor& foregroundB, const ShadingParams& params);

// Operation 0: the background's channel, whatever happened to it before.
void RestorePassThrough(AColor& workColor, const AColor& background, const ShadingParams& params);

// True for the settings under which the channel stages and the global operation give back the background
// unchanged: red, green and blue from the background's own channels, alpha passed through, "Copy (Replace)".
bool ChannelsPassBackground(const ShadingParams& params);

namespace lanes {
namespace {

// An operation outside the list acts as "Do Nothing (Pass Through BG)" in all three stages, so a corrupt value
// keeps the background's channel instead of inventing one.
inline bool IsPassThrough(std::int32_t operation) {
  return operation == static_cast<std::int32_t>(ChannelOp::PassThrough) ||
         static_cast<std::uint32_t>(operation) > static_cast<std::uint32_t>(ChannelOp::Saturation);
}

inline bool IsOverride(std::int32_t operation) {
  return operation >= static_cast<std::int32_t>(ChannelOp::Hue) &&
         operation <= static_cast<std::int32_t>(ChannelOp::Saturation);
}

template <class V>
struct InputsOf {
  const ColorOf<V>& background;
  const ColorOf<V>& foreground;
  const ColorOf<V>& foregroundB;

  // A source outside the list reads the background, for the selection and the override alike.
  const ColorOf<V>& Source(std::int32_t source) const {
    switch (source) {
      case static_cast<std::int32_t>(ChannelSource::Foreground): return foreground;
      case static_cast<std::int32_t>(ChannelSource::ForegroundB): return foregroundB;
      default: return background;
    }
  }
};

template <class V>
inline V SelectedChannel(std::int32_t operation, std::int32_t source, const InputsOf<V>& in,
                         const V& backgroundChannel) {
  switch (operation) {
    case static_cast<std::int32_t>(ChannelOp::Red): return in.Source(source).r;
    case static_cast<std::int32_t>(ChannelOp::Green): return in.Source(source).g;
    case static_cast<std::int32_t>(ChannelOp::Blue): return in.Source(source).b;
    case static_cast<std::int32_t>(ChannelOp::Alpha): return in.Source(source).a;
    case static_cast<std::int32_t>(ChannelOp::Black): return V(0.0f);
    case static_cast<std::int32_t>(ChannelOp::White): return V(1.0f);
    case static_cast<std::int32_t>(ChannelOp::MidGrey): return V(0.5f);
    default: return backgroundChannel;  // pass-through, the placeholders of operations 8-11, unknown values
  }
}

template <class V>
inline void OverrideChannel(std::int32_t operation, std::int32_t source, const InputsOf<V>& in, V& component) {
  if (!IsOverride(operation)) return;
  const ColorOf<V>& color = in.Source(source);
  const bool fromHls = operation == static_cast<std::int32_t>(ChannelOp::Hue) ||
                       operation == static_cast<std::int32_t>(ChannelOp::Luminance);
  const ColorOf<V> converted = fromHls ? RgbToHls(color) : RgbToHsv(color);
  switch (operation) {
    case static_cast<std::int32_t>(ChannelOp::Hue): component = Hue(converted); break;
    case static_cast<std::int32_t>(ChannelOp::Luminance): component = Lightness(converted); break;
    case static_cast<std::int32_t>(ChannelOp::Value): component = HsvValue(converted); break;
    default: component = HsvSaturation(converted); break;
  }
}

template <class V>
inline ColorOf<V> SelectChannels(const ColorOf<V>& background, const ColorOf<V>& foreground,
                                 const ColorOf<V>& foregroundB, const ShadingParams& params) {
  const InputsOf<V> in{background, foreground, foregroundB};
  return {SelectedChannel(params.redOperation, params.redSource, in, background.r),
          SelectedChannel(params.greenOperation, params.greenSource, in, background.g),
          SelectedChannel(params.blueOperation, params.blueSource, in, background.b),
          SelectedChannel(params.alphaOperation, params.alphaSource, in, background.a)};
}

template <class V>
inline void OverrideComponents(ColorOf<V>& workColor, const ColorOf<V>& background, const ColorOf<V>& foreground,
                               const ColorOf<V>& foregroundB, const ShadingParams& params) {
  const InputsOf<V> in{background, foreground, foregroundB};
  OverrideChannel(params.redOperation, params.redSource, in, workColor.r);
  OverrideChannel(params.greenOperation, params.greenSource, in, workColor.g);
  OverrideChannel(params.blueOperation, params.blueSource, in, workColor.b);
  OverrideChannel(params.alphaOperation, params.alphaSource, in, workColor.a);
}

template <class V>
inline void RestorePassThrough(ColorOf<V>& workColor, const ColorOf<V>& background, const ShadingParams& params) {
  if (IsPassThrough(params.redOperation)) workColor.r = background.r;
  if (IsPassThrough(params.greenOperation)) workColor.g = background.g;
  if (IsPassThrough(params.blueOperation)) workColor.b = background.b;
  if (IsPassThrough(params.alphaOperation)) workColor.a = background.a;
}

}  // namespace
}  // namespace lanes
}  // namespace huewright
