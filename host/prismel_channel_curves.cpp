// The map's per-channel first stages for tools: which background channel each output channel reads alone, found
// from the channel and global operations, and the engine's own stages to evaluate it.

#include "engine/eval_channels.h"
#include "engine/tone_enums.h"
#include "host/prismel.h"

namespace {

using huewright::ChannelOp;
using huewright::ChannelSource;
using huewright::GlobalOp;

constexpr int kConstant = -2;  // the channel reads no background channel
constexpr int kMixed = -1;

// What channel c of the selected colour reads: a background channel, nothing that varies, or more.
int SelectedChannelSource(int channel, int operation, int source, bool foregroundFixed, bool foregroundBFixed) {
  const bool sourceFixed = source == static_cast<int>(ChannelSource::Foreground)    ? foregroundFixed
                           : source == static_cast<int>(ChannelSource::ForegroundB) ? foregroundBFixed
                                                                                    : false;
  switch (static_cast<ChannelOp>(operation)) {
    case ChannelOp::PassThrough: return channel;
    case ChannelOp::Red:
    case ChannelOp::Green:
    case ChannelOp::Blue:
      if (sourceFixed) return kConstant;
      if (source == static_cast<int>(ChannelSource::Background)) return operation - static_cast<int>(ChannelOp::Red);
      return kMixed;
    case ChannelOp::Black:
    case ChannelOp::White:
    case ChannelOp::MidGrey: return kConstant;
    case ChannelOp::Hue:
    case ChannelOp::Luminance:
    case ChannelOp::Value:
    case ChannelOp::Saturation:
      // The whole source's colour replaces the channel after the global operation.
      return sourceFixed ? kConstant : kMixed;
    default: return kMixed;  // the alpha, which a colour LUT cannot follow
  }
}

int Combine(int first, int second) {
  if (first == kMixed || second == kMixed) return kMixed;
  if (first == kConstant) return second;
  if (second == kConstant || second == first) return first;
  return kMixed;
}

}  // namespace

int Prismel::CurveSource(int channel) {
  if (channel < 0 || channel > 2) return kMixed;
  if (settings.map1Enabled == 0 || subMaps[0] == nullptr) return kMixed;  // the background is a constant
  if (grade.channelsPassBackground) return channel;
  const bool foregroundFixed = settings.map2Enabled == 0 || subMaps[1] == nullptr;
  const bool foregroundBFixed = settings.map3Enabled == 0 || subMaps[2] == nullptr;
  const int operations[3] = {settings.redOperation, settings.greenOperation, settings.blueOperation};
  const int sources[3] = {settings.redSource, settings.greenSource, settings.blueSource};
  const int operation = operations[channel];
  const int selected = SelectedChannelSource(channel, operation, sources[channel], foregroundFixed, foregroundBFixed);
  int result = kMixed;
  if (operation == static_cast<int>(ChannelOp::PassThrough)) {
    result = channel;  // the background's channel comes back after every global operation
  } else if (operation >= static_cast<int>(ChannelOp::Hue) && operation <= static_cast<int>(ChannelOp::Saturation)) {
    result = selected;  // the override follows the global operation
  } else {
    switch (static_cast<GlobalOp>(settings.globalOperation)) {
      case GlobalOp::Copy:
      case GlobalOp::InvertCopy: result = selected; break;
      case GlobalOp::Screen:
      case GlobalOp::Add:
      case GlobalOp::Multiply:
      case GlobalOp::Subtract:
      case GlobalOp::Divide: result = Combine(channel, selected); break;
      default: result = kMixed;  // the working modes mix the channels
    }
  }
  return result >= 0 ? result : kMixed;
}

float Prismel::CurveValue(int channel, float value) {
  if (channel < 0 || channel > 2) return 0.0f;
  const huewright::AColor background(value, value, value, 1.0f);
  const huewright::AColor foreground(settings.color2, 1.0f);
  const huewright::AColor foregroundB(settings.color3, 1.0f);
  const huewright::AColor stages = huewright::ChannelAndLevelStages(background, foreground, foregroundB, grade);
  return channel == 0 ? stages.r : channel == 1 ? stages.g : stages.b;
}
