/*
 * Plays a user's edit on a panel: it finds the control by ID, checks its window class, writes the
 * new state into the window and hands over to PanelControlEdited, which updates the bound
 * parameter and sends the message. The state must be in the window before that call, because the
 * binding takes it from there. The reading functions look only at the window, never at the
 * parameter block, and give a neutral value when the ID finds no control.
 */
#include "sdk/panel_user_edits.h"

#include <algorithm>
#include <strings.h>

#include "sdk/panel_registry.h"
#include "sdk/param_map.h"
#include "sdk/texmap.h"

namespace {

// The class check, which ignores case, keeps an edit from reaching a control of another kind that
// has the given ID; a missing and a wrong control both give nullptr.
HWND ControlOfClass(HWND panel, int id, const char* className) {
  HWND window = GetDlgItem(panel, id);
  if (window == nullptr || strcasecmp(window->className.c_str(), className) != 0) return nullptr;
  return window;
}

// The spinner of the spinner binding that lists `controlId` (its edit field's or its own ID); the control itself
// when no binding lists it.
int SpinnerIdFor(HWND panel, int controlId) {
  IParamMap2* map = PanelOfWindow(panel);
  ParamBlockDesc2* desc = map != nullptr ? map->GetDesc() : nullptr;
  // Without a map and description there are no bindings to search, so the ID is used as given.
  if (desc == nullptr) return controlId;
  for (int index = 0; index < desc->Count(); ++index) {
    const ParamDef& def = desc->GetParamDefByIndex(index);
    if (def.controlType != TYPE_SPINNER || def.controlIds.empty()) continue;
    if (std::find(def.controlIds.begin(), def.controlIds.end(), controlId) != def.controlIds.end()) {
      // The last listed ID is taken as the spinner's. With controlIds {1001, 1002}, either ID
      // gives 1002.
      return def.controlIds.back();
    }
  }
  return controlId;
}

}  // namespace

void UserSetSpinner(HWND panel, int spinnerId, float value) {
  const int id = SpinnerIdFor(panel, spinnerId);
  HWND spinner = ControlOfClass(panel, id, kSpinnerClass);
  if (spinner == nullptr) return;
  // The value goes in as given; the clamp to the parameter's range comes in PanelControlEdited.
  spinner->value = value;
  PanelControlEdited(spinner, CC_SPINNER_CHANGE, MAKEWPARAM(id, 0));
}

void UserPickColor(HWND panel, int swatchId, const AColor& color) {
  HWND swatch = ControlOfClass(panel, swatchId, kColorSwatchClass);
  if (swatch == nullptr) return;
  swatch->color = color;
  PanelControlEdited(swatch, CC_COLOR_CHANGE, MAKEWPARAM(swatchId, 0));
}

void UserChooseListItem(HWND panel, int comboId, int index) {
  HWND combo = ControlOfClass(panel, comboId, kComboBoxClass);
  if (combo == nullptr || index < 0 || static_cast<std::size_t>(index) >= combo->items.size()) return;
  combo->selection = index;
  // The control ID travels in the low word and the notification code in the high word, as
  // WM_COMMAND expects.
  PanelControlEdited(combo, WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE));
}

void UserSetCheckBox(HWND panel, int checkBoxId, bool checked) {
  HWND box = ControlOfClass(panel, checkBoxId, kButtonClass);
  if (box == nullptr) return;
  box->checked = checked ? 1 : 0;
  PanelControlEdited(box, WM_COMMAND, MAKEWPARAM(checkBoxId, BN_CLICKED));
}

void UserAssignMap(HWND panel, int buttonId, Texmap* map) {
  HWND button = ControlOfClass(panel, buttonId, kCustButtonClass);
  if (button == nullptr) return;
  button->mapTarget = map;
  PanelControlEdited(button, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED));
}

float PanelSpinnerValue(HWND panel, int spinnerId) {
  HWND window = GetDlgItem(panel, spinnerId);
  return window != nullptr ? window->value : 0.0f;
}

AColor PanelSwatchColor(HWND panel, int swatchId) {
  HWND window = GetDlgItem(panel, swatchId);
  return window != nullptr ? window->color : AColor();
}

Texmap* PanelMapButtonMap(HWND panel, int buttonId) {
  HWND window = GetDlgItem(panel, buttonId);
  // A target that is no Texmap gives nullptr, just like an empty button.
  return window != nullptr ? dynamic_cast<Texmap*>(window->mapTarget) : nullptr;
}

bool PanelCheckBox(HWND panel, int checkBoxId) {
  HWND window = GetDlgItem(panel, checkBoxId);
  return window != nullptr && window->checked != 0;
}

int PanelListSelection(HWND panel, int comboId) {
  HWND window = GetDlgItem(panel, comboId);
  return window != nullptr ? window->selection : -1;
}

int PanelListItemCount(HWND panel, int comboId) {
  HWND window = GetDlgItem(panel, comboId);
  return window != nullptr ? static_cast<int>(window->items.size()) : 0;
}

std::string PanelListItemText(HWND panel, int comboId, int index) {
  HWND window = GetDlgItem(panel, comboId);
  if (window == nullptr || index < 0 || static_cast<std::size_t>(index) >= window->items.size()) return std::string();
  return window->items[static_cast<std::size_t>(index)];
}

std::string PanelControlText(HWND panel, int controlId) {
  HWND window = GetDlgItem(panel, controlId);
  return window != nullptr ? window->text : std::string();
}
