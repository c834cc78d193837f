/*
 * Turns spinner and swatch changes in a tint row into a sync of the row's other controls.
 */
#include "params/prismel_dlg_proc.h"

#include "params/tint_coupling.h"
#include "sdk/custom_controls.h"
#include "sdk/param_block.h"

INT_PTR PrismelDlgProc::DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                                LPARAM /*lParam*/) {
  IParamBlock2* block = map != nullptr ? map->GetParamBlock() : nullptr;
  // A null block short-circuits before the flag lookup; without flags nothing is synced.
  if (block == nullptr || huewright::CouplingFlagsOf(block) == nullptr) return 0;

  // Holds a control ID just for the two messages tested below, so each test checks msg first.
  const int control = LOWORD(wParam);
  for (const huewright::TintRowControls& row : huewright::kTintRows) {
    if (msg == CC_SPINNER_CHANGE && (control == row.valueSpinner || control == row.strengthSpinner)) {
      huewright::SyncSwatchFromNumbers(row.row, t, block, hWnd);
      break;
    }
    if (msg == CC_COLOR_CHANGE && control == row.swatch) {
      huewright::SyncNumbersFromSwatch(row.row, t, block, hWnd);
      break;
    }
  }
  return 0;
}
