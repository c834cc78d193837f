#include "params/tint_coupling.h"

#include "engine/color_conversions.h"
#include "params/color_bridge.h"
#include "sdk/custom_controls.h"
#include "sdk/param_block.h"

namespace huewright {

namespace {

// HsvToRgb only knows sectors 0..5; a hue of exactly 1 would land in sector 6.
constexpr float kHighestSwatchHue = 0.999f;

// The swatch read and written through the host's control interface, released on every path.
class SwatchHandle {
 public:
  SwatchHandle(HWND dialog, int swatchId) : swatch_(GetIColorSwatch(GetDlgItem(dialog, swatchId))) {}
  ~SwatchHandle() {
    if (swatch_ != nullptr) ReleaseIColorSwatch(swatch_);
  }
  SwatchHandle(const SwatchHandle&) = delete;
  SwatchHandle& operator=(const SwatchHandle&) = delete;
  IColorSwatch* operator->() const { return swatch_; }
  explicit operator bool() const { return swatch_ != nullptr; }

 private:
  IColorSwatch* swatch_;
};

// Clears one flag for the whole run of a direction and sets it back to 1 however the run ends.
class FlagClearedWhileRunning {
 public:
  explicit FlagClearedWhileRunning(int& flag) : flag_(flag) { flag_ = 0; }
  ~FlagClearedWhileRunning() { flag_ = 1; }
  FlagClearedWhileRunning(const FlagClearedWhileRunning&) = delete;
  FlagClearedWhileRunning& operator=(const FlagClearedWhileRunning&) = delete;

 private:
  int& flag_;
};

}  // namespace

const TintRowControls& ControlsOf(TintRow row) { return kTintRows[static_cast<std::size_t>(row)]; }

TintCouplingFlags* CouplingFlagsOf(IParamBlock2* block) {
  if (block == nullptr) return nullptr;
  return dynamic_cast<TintCouplingFlags*>(block->GetOwner());
}

void SyncSwatchFromNumbers(TintRow row, TimeValue t, IParamBlock2* block, HWND dialog) {
  TintCouplingFlags* flags = CouplingFlagsOf(block);
  if (flags == nullptr) return;
  const TintRowControls& controls = ControlsOf(row);
  FlagClearedWhileRunning running(flags->SpinnerSyncReady());
  if (flags->SwatchSyncReady() != 1) return;

  float hue = block->GetFloat(controls.valueParam, t, 0);
  const float strength = block->GetFloat(controls.strengthParam, t, 0);
  if (hue == 1.0f) hue = kHighestSwatchHue;

  SwatchHandle swatch(dialog, controls.swatch);
  if (!swatch) return;
  AColor hsv = RgbToHsv(ToEngineColor(swatch->GetAColor()));
  hsv.r = hue;
  hsv.g = strength;
  // With notification: the swatch's binding stores the colour in the row's colour parameter, and the
  // colour report that comes back to the panel meanwhile finds spinnerSyncReady at 0 and does nothing.
  swatch->SetAColor(ToHostColor(HsvToRgb(hsv)), TRUE);
}

void SyncNumbersFromSwatch(TintRow row, TimeValue t, IParamBlock2* block, HWND dialog) {
  TintCouplingFlags* flags = CouplingFlagsOf(block);
  if (flags == nullptr) return;
  const TintRowControls& controls = ControlsOf(row);
  FlagClearedWhileRunning running(flags->SwatchSyncReady());
  if (flags->SpinnerSyncReady() != 1) return;

  AColor hsv;
  {
    SwatchHandle swatch(dialog, controls.swatch);
    if (!swatch) return;
    hsv = RgbToHsv(ToEngineColor(swatch->GetAColor()));
  }
  block->SetValue(controls.valueParam, t, hsv.r, 0);
  block->SetValue(controls.strengthParam, t, hsv.g, 0);
}

}  // namespace huewright
