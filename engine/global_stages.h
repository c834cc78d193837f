#pragma once

#include "engine/color.h"
#include "engine/color_conversions.h"
#include "engine/color_of.h"
#include "engine/shading_params.h"
#include "engine/tone_enums.h"

// The global operation that combines the background with the selected channels, and the working modes' revert.

namespace huewright {

AColor ApplyGlobalOp(const AColor& background, const AColor& channelColor, const ShadingParams& params);

// Converts a working-mode colour back to RGB when revertWorkMode is set; otherwise nothing.
void RevertWorkingMode(AColor& workColor, const ShadingParams& params);

namespace lanes {
namespace {

template <class V>
inline ColorOf<V> ApplyGlobalOp(const ColorOf<V>& background, const ColorOf<V>& channelColor,
                                const ShadingParams& params) {
  const ColorOf<V>& b = background;
  const ColorOf<V>& c = channelColor;
  switch (static_cast<GlobalOp>(params.globalOperation)) {
    case GlobalOp::Screen: return b * (OpaqueWhite<V>() - c) + c;
    case GlobalOp::Add: return b + c;
    case GlobalOp::Multiply: return b * c;
    case GlobalOp::Subtract: return b - c;
    case GlobalOp::InvertCopy: return OpaqueWhite<V>() - c;
    case GlobalOp::Divide: return b / c;
    case GlobalOp::HlsWorkingMode: return RgbToHls(c);
    case GlobalOp::HsvWorkingMode: return RgbToHsv(c);
    default: return c;  // "Copy (Replace)", and any value outside the list
  }
}

template <class V>
inline void RevertWorkingMode(ColorOf<V>& workColor, const ShadingParams& params) {
  if (params.revertWorkMode == 0) return;
  switch (static_cast<GlobalOp>(params.globalOperation)) {
    case GlobalOp::HlsWorkingMode: workColor = HlsToRgb(workColor); break;
    case GlobalOp::HsvWorkingMode: workColor = HsvToRgb(workColor); break;
    default: break;
  }
}

}  // namespace
}  // namespace lanes
}  // namespace huewright
