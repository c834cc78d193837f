/*
 * Opens a map's parameter dialog without a visible host and makes edits through its controls. The
 * constructor looks for the rollout that shows the map's first block and keeps its window; each
 * edit then finds the parameter's control there and checks its window class before acting. Without
 * a dialog or a matching rollout the window stays null, so edits return false and the caller can
 * take another route.
 */
#include "tools/session/panel_session.h"

#include <strings.h>

#include "sdk/panel_user_edits.h"
#include "sdk/param_dlg.h"
#include "sdk/param_map.h"
#include "sdk/texmap.h"

namespace {

// The editor's interface handed to panels; it offers nothing.
IMtlParams theEditorInterface;

// Accepts a null window, so the result of ControlOf can be passed in unchecked.
bool IsClass(HWND window, const char* className) {
  return window != nullptr && strcasecmp(window->className.c_str(), className) == 0;
}

}  // namespace

// A NaN component fails its comparison, so such a colour is refused too.
bool PickableColor(const Color& color) { return color.r >= 0.0f && color.g >= 0.0f && color.b >= 0.0f; }

void PanelSession::SetTime(TimeValue t) {
  if (dialog_ != nullptr) dialog_->SetTime(t);
}

PanelSession::PanelSession(Texmap& map, TimeValue t) {
  dialog_ = dynamic_cast<IAutoMParamDlg*>(map.CreateParamDlg(nullptr, &theEditorInterface));
  if (dialog_ == nullptr) return;
  dialog_->SetTime(t);
  IParamBlock2* block = map.GetParamBlock(0);
  for (int i = 0; i < dialog_->NumMaps(); ++i) {
    IParamMap2* rollout = dialog_->GetMap(i);
    if (rollout != nullptr && rollout->GetParamBlock() == block) {
      rollout_ = rollout;
      window_ = rollout->GetHWnd();
      break;
    }
  }
}

// The map must still be alive here. PrepareMap declares its panel after the session, so the panel
// is destroyed first, also when an edit throws.
PanelSession::~PanelSession() {
  if (dialog_ != nullptr) dialog_->DeleteThis();
}

HWND PanelSession::ControlOf(const ParamDef& def) const {
  if (window_ == nullptr || def.controlType == TYPE_NO_CONTROL) return nullptr;
  // A spinner binding lists its edit field first and the spinner last.
  for (auto it = def.controlIds.rbegin(); it != def.controlIds.rend(); ++it) {
    if (HWND control = GetDlgItem(window_, *it)) return control;
  }
  return nullptr;
}

bool PanelSession::EditNumber(const ParamDef& def, float value) {
  HWND control = def.controlType == TYPE_SPINNER ? ControlOf(def) : nullptr;
  if (!IsClass(control, kSpinnerClass)) return false;
  UserSetSpinner(window_, control->id, value);
  return true;
}

bool PanelSession::PickColor(const ParamDef& def, const Color& color, std::optional<float> alpha) {
  if (!PickableColor(color)) return false;
  HWND control = def.controlType == TYPE_COLORSWATCH ? ControlOf(def) : nullptr;
  if (!IsClass(control, kColorSwatchClass)) return false;
  // Without a given alpha the swatch's present one is read back and kept. The class check must
  // come first, since the swatch is read in either case.
  UserPickColor(window_, control->id, AColor(color, alpha.value_or(PanelSwatchColor(window_, control->id).a)));
  return true;
}

bool PanelSession::ChooseListItem(const ParamDef& def, int index) {
  HWND control = def.controlType == TYPE_INTLISTBOX ? ControlOf(def) : nullptr;
  // The limit is the number of items the control really holds, not the parameter's range: with 3
  // items, 0 to 2 are accepted and 3 returns false.
  if (!IsClass(control, kComboBoxClass) || index < 0 || index >= PanelListItemCount(window_, control->id)) return false;
  UserChooseListItem(window_, control->id, index);
  return true;
}

bool PanelSession::SetCheckBox(const ParamDef& def, bool checked) {
  HWND control = def.controlType == TYPE_SINGLECHEKBOX ? ControlOf(def) : nullptr;
  if (!IsClass(control, kButtonClass)) return false;
  UserSetCheckBox(window_, control->id, checked);
  return true;
}
