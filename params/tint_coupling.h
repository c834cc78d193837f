#pragma once
// Each tint row is stored twice: as a colour (the swatch) and as a tint value (hue) and strength
// (saturation). The panel keeps the two forms of a row in step, in both directions, in reaction to the
// user's edits only.

#include <array>

#include "params/prismel_param_table.h"
#include "sdk/max_types.h"
#include "sdk/windows_stand_in.h"

class IParamBlock2;

namespace huewright {

enum class TintRow { Master, Shadows, Midtones, Highlights };

struct TintRowControls {
  TintRow row;
  ParamID colorParam;
  int swatch;
  ParamID valueParam;
  int valueSpinner;
  ParamID strengthParam;
  int strengthSpinner;
};

// A row's parameters and controls, found by the parameters' internal names.
consteval TintRowControls TintRowOf(TintRow row, std::string_view color, std::string_view value,
                                    std::string_view strength) {
  return {row,
          RowNamed(color).id,
          RowNamed(color).controls[0],
          RowNamed(value).id,
          RowNamed(value).controls[1],
          RowNamed(strength).id,
          RowNamed(strength).controls[1]};
}

inline constexpr std::array<TintRowControls, 4> kTintRows{{
    TintRowOf(TintRow::Master, "masterTint", "masterTintValue", "masterTintStrength"),
    TintRowOf(TintRow::Shadows, "lowTint", "lowTintValue", "lowTintStrength"),
    TintRowOf(TintRow::Midtones, "midTint", "midTintValue", "midTintStrength"),
    TintRowOf(TintRow::Highlights, "highlightTint", "highlightTintValue", "highlightTintStrength"),
}};

const TintRowControls& ControlsOf(TintRow row);

// The two guards of one map. They live in the map, not in the panel's dialog procedure, because one dialog
// procedure serves the panels of every map. Each is 1 except while its direction runs for that map.
class TintCouplingFlags {
 public:
  virtual int& SpinnerSyncReady() = 0;
  virtual int& SwatchSyncReady() = 0;

 protected:
  virtual ~TintCouplingFlags() = default;
};

// The flags of the map that owns `block`; null when the owner is not a map with tint coupling.
TintCouplingFlags* CouplingFlagsOf(IParamBlock2* block);

// A Tint or Strength spinner of the row changed: recolour the row's swatch (and through its binding the
// colour parameter) to hue = tint value and saturation = strength, at the swatch's own brightness.
void SyncSwatchFromNumbers(TintRow row, TimeValue t, IParamBlock2* block, HWND dialog);

// The row's swatch reported a colour change: its hue and saturation become the tint value and strength.
void SyncNumbersFromSwatch(TintRow row, TimeValue t, IParamBlock2* block, HWND dialog);

}  // namespace huewright
