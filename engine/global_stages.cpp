#include "engine/global_stages.h"

#include "engine/color_conversions.h"
#include "engine/tone_enums.h"

namespace huewright {

AColor ApplyGlobalOp(const AColor& background, const AColor& channelColor, const ShadingParams& params) {
  const AColor& b = background;
  const AColor& c = channelColor;
  switch (static_cast<GlobalOp>(params.globalOperation)) {
    case GlobalOp::Screen: return b * (kOpaqueWhite - c) + c;
    case GlobalOp::Add: return b + c;
    case GlobalOp::Multiply: return b * c;
    case GlobalOp::Subtract: return b - c;
    case GlobalOp::InvertCopy: return kOpaqueWhite - c;
    case GlobalOp::Divide: return b / c;
    case GlobalOp::HlsWorkingMode: return RgbToHls(c);
    case GlobalOp::HsvWorkingMode: return RgbToHsv(c);
    default: return c;  // "Copy (Replace)", and any value outside the list
  }
}

void RevertWorkingMode(AColor& workColor, const ShadingParams& params) {
  if (params.revertWorkMode == 0) return;
  switch (static_cast<GlobalOp>(params.globalOperation)) {
    case GlobalOp::HlsWorkingMode: workColor = HlsToRgb(workColor); break;
    case GlobalOp::HsvWorkingMode: workColor = HsvToRgb(workColor); break;
    default: break;
  }
}

}  // namespace huewright
