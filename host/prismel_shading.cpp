// Update of the cached settings, and the shading entry points that read them.

#include "host/prismel.h"

#include <algorithm>
#include <array>

#include "engine/eval_batch.h"
#include "engine/eval_channels.h"
#include "params/color_bridge.h"
#include "params/shading_update.h"
#include "sdk/param_block.h"

// The texture output can be taken away through the block's `output` parameter (a script may write any target or
// none there); the map then shades unfiltered instead of following a null pointer.

void Prismel::Update(TimeValue t, Interval& valid) {
  cacheValidity.SetInfinite();
  if (texout != nullptr) texout->Update(t, cacheValidity);
  huewright::ReadShadingParams(*pblock, t, settings, cacheValidity);
  grade = huewright::PrepareGrade(settings);
  // A disabled sub-map is brought up to date all the same: its flag may be switched on without an update.
  for (Texmap* subMap : subMaps) {
    if (subMap != nullptr) subMap->Update(t, cacheValidity);
  }
  valid &= cacheValidity;
}

Interval Prismel::Validity(TimeValue t) {
  Interval valid;
  valid.SetEmpty();
  Update(t, valid);
  return cacheValidity;
}

ULONG Prismel::LocalRequirements(int subMtlNum) { return texout != nullptr ? texout->Requirements(subMtlNum) : 0; }

namespace {

// The input as the engine sees it: the enabled sub-map's colour, unclamped, or the constant with alpha 1.
huewright::AColor ResolveInput(Texmap* subMap, std::int32_t enabled, const huewright::Color& constant,
                               ShadeContext& sc) {
  if (enabled != 0 && subMap != nullptr) return huewright::ToEngineColor(subMap->EvalColor(sc));
  return huewright::AColor(constant, 1.0f);
}

}  // namespace

std::array<huewright::AColor, 3> Prismel::ResolveInputs(ShadeContext& sc) const {
  return {ResolveInput(subMaps[0], settings.map1Enabled, settings.color1, sc),
          ResolveInput(subMaps[1], settings.map2Enabled, settings.color2, sc),
          ResolveInput(subMaps[2], settings.map3Enabled, settings.color3, sc)};
}

AColor Prismel::EvalColor(ShadeContext& sc) {
  const auto [background, foreground, foregroundB] = ResolveInputs(sc);
  const huewright::AColor result = huewright::EvalChannels(background, foreground, foregroundB, grade);
  const AColor unfiltered = huewright::ToHostColor(result);
  return texout != nullptr ? texout->Filter(unfiltered) : unfiltered;
}

void Prismel::ShadePixelRow(const huewright::PixelRow& row, float* rgbaOut) {
  // Inputs are resolved a block at a time, the engine runs over the block, then the filter: the same steps per
  // pixel as EvalColor, in an order that keeps the engine's loop free of sub-map calls.
  constexpr int kBlock = 64;
  std::array<huewright::AColor, kBlock> background;
  std::array<huewright::AColor, kBlock> foreground;
  std::array<huewright::AColor, kBlock> foregroundB;
  std::array<huewright::AColor, kBlock> result;
  for (int start = 0; start < row.count; start += kBlock) {
    const int count = std::min(kBlock, row.count - start);
    for (int i = 0; i < count; ++i) {
      ShadeContext sc = MakePixelShadeContext(row.firstX + start + i, row.y, row.width, row.height, row.time);
      const auto [back, fore, foreB] = ResolveInputs(sc);
      background[i] = back;
      foreground[i] = fore;
      foregroundB[i] = foreB;
    }
    huewright::EvalChannelsBatch(background.data(), foreground.data(), foregroundB.data(),
                                 static_cast<std::size_t>(count), grade, result.data());
    float* out = rgbaOut + static_cast<std::size_t>(start) * 4;
    for (int i = 0; i < count; ++i, out += 4) {
      const AColor unfiltered = huewright::ToHostColor(result[i]);
      const AColor filtered = texout != nullptr ? texout->Filter(unfiltered) : unfiltered;
      out[0] = filtered.r;
      out[1] = filtered.g;
      out[2] = filtered.b;
      out[3] = filtered.a;
    }
  }
}

float Prismel::EvalMono(ShadeContext& sc) {
  const AColor c = EvalColor(sc);
  return (c.r + c.g + c.b) / 3.0f;
}

Point3 Prismel::EvalNormalPerturb(ShadeContext& sc) {
  const float m = EvalMono(sc);
  return Point3(m, m, m);
}

void Prismel::GetUVTransform(Matrix3& uvtrans) { uvtrans.IdentityMatrix(); }

// Wraps in U (1) and in V (2).
int Prismel::GetTextureTiling() { return 3; }

void Prismel::SetOutputLevel(TimeValue t, float level) {
  if (texout != nullptr) texout->SetOutputLevel(t, level);
}
