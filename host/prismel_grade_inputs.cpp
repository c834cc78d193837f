// The map's grade inputs for tools: what each colour channel's selection reads, found from the block's operation
// and source lists as the channel stages read them, with the rows of the parameters that choose it.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/tone_enums.h"
#include "host/prismel.h"
#include "params/prismel_param_table.h"
#include "params/shading_update.h"

namespace {

using huewright::ChannelOp;
using huewright::ChannelRead;
using huewright::ChannelSource;
using huewright::GradeInput;
using huewright::ParamRow;
using huewright::RowNamed;

struct ChannelRows {
  const ParamRow* operation;
  const ParamRow* source;
};

constexpr std::array<ChannelRows, 3> kChannelRows{{
    {&RowNamed("redOperation"), &RowNamed("redSource")},
    {&RowNamed("greenOperation"), &RowNamed("greenSource")},
    {&RowNamed("blueOperation"), &RowNamed("blueSource")},
}};

struct InputRows {
  GradeInput input;
  const ParamRow* subMap;
  const ParamRow* enabled;
};

// The input a source value selects; a value outside the list reads the background, as in the channel stages.
InputRows InputOfSource(std::int32_t source) {
  switch (source) {
    case static_cast<std::int32_t>(ChannelSource::Foreground):
      return {GradeInput::Foreground, &RowNamed("map2"), &RowNamed("map2Enabled")};
    case static_cast<std::int32_t>(ChannelSource::ForegroundB):
      return {GradeInput::ForegroundB, &RowNamed("map3"), &RowNamed("map3Enabled")};
    default: return {GradeInput::Background, &RowNamed("map1"), &RowNamed("map1Enabled")};
  }
}

enum class Reads { Nothing, BackgroundColor, SourceColor, SourceAlpha };

Reads WhatOperationReads(std::int32_t operation) {
  switch (operation) {
    case static_cast<std::int32_t>(ChannelOp::Red):
    case static_cast<std::int32_t>(ChannelOp::Green):
    case static_cast<std::int32_t>(ChannelOp::Blue):
    case static_cast<std::int32_t>(ChannelOp::Hue):
    case static_cast<std::int32_t>(ChannelOp::Luminance):
    case static_cast<std::int32_t>(ChannelOp::Value):
    case static_cast<std::int32_t>(ChannelOp::Saturation): return Reads::SourceColor;
    case static_cast<std::int32_t>(ChannelOp::Alpha): return Reads::SourceAlpha;
    case static_cast<std::int32_t>(ChannelOp::Black):
    case static_cast<std::int32_t>(ChannelOp::White):
    case static_cast<std::int32_t>(ChannelOp::MidGrey): return Reads::Nothing;
    default: return Reads::BackgroundColor;  // pass-through, and an operation outside the list acts as one
  }
}

}  // namespace

huewright::ChannelRead Prismel::ChannelReadAt(int channel, int t) {
  if (channel < 0 || channel >= static_cast<int>(kChannelRows.size()) || pblock == nullptr) return {};
  // The block at t, not the record of the last update: a tool may ask before it updates the map.
  huewright::ShadingParams values = settings;
  Interval validity = FOREVER;
  huewright::ReadShadingParams(*pblock, t, values, validity);
  const ChannelRows& rows = kChannelRows[static_cast<std::size_t>(channel)];
  const Reads reads = WhatOperationReads(values.*rows.operation->intField);
  if (reads == Reads::Nothing) return {};
  const InputRows input = reads == Reads::BackgroundColor
                              ? InputOfSource(static_cast<std::int32_t>(ChannelSource::Background))
                              : InputOfSource(values.*rows.source->intField);
  const int slot = input.subMap->subMapSlot;
  const bool fromSubMap = values.*input.enabled->intField != 0 && subMaps[static_cast<std::size_t>(slot)] != nullptr;
  ChannelRead read;
  read.reads = true;
  read.input = input.input;
  read.alpha = reads == Reads::SourceAlpha;
  read.subMap = fromSubMap ? slot : huewright::kNoSubMap;
  read.operationParam = rows.operation->id;
  read.sourceParam = rows.source->id;
  read.backgroundSource = static_cast<int>(ChannelSource::Background);
  read.subMapParam = input.subMap->id;
  read.enabledParam = input.enabled->id;
  return read;
}
