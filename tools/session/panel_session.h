#pragma once
// The map's panel opened headless, as the host's material editor opens it, so edits made through it are a user's
// edits: the panel's bindings write the parameter and the map's own dialog procedure hears of the change.

#include <optional>

#include "sdk/max_types.h"

class Texmap;
class IParamBlock2;
class IParamMap2;
class IAutoMParamDlg;
struct ParamDef;

// No colour picker gives a component below 0, so no user's pick does; through a tint's swatch such a colour would
// set a strength beyond its range.
bool PickableColor(const Color& color);

class PanelSession {
 public:
  // Opens the map's parameter dialog at time t; Window() is nullptr when the map offers no panel of its block.
  PanelSession(Texmap& map, TimeValue t);
  ~PanelSession();
  PanelSession(const PanelSession&) = delete;
  PanelSession& operator=(const PanelSession&) = delete;

  // The rollout showing the map's first parameter block (its dialog window).
  HWND Window() const { return window_; }
  IParamMap2* Rollout() const { return rollout_; }
  // The panel shows, and its edits write, the values at t.
  void SetTime(TimeValue t);

  // The first control of the parameter that exists in the rollout (for spinners: the spinner); nullptr when the
  // panel does not show the parameter.
  HWND ControlOf(const ParamDef& def) const;

  // The user's edit of the parameter's control: typing a number, picking a colour (the swatch keeps its alpha
  // unless one is given), choosing a list item, clicking a check box. False when the panel has no such control for
  // the parameter, or for a colour no user can pick.
  bool EditNumber(const ParamDef& def, float value);
  bool PickColor(const ParamDef& def, const Color& color, std::optional<float> alpha = std::nullopt);
  bool ChooseListItem(const ParamDef& def, int index);
  bool SetCheckBox(const ParamDef& def, bool checked);

 private:
  IAutoMParamDlg* dialog_ = nullptr;
  IParamMap2* rollout_ = nullptr;
  HWND window_ = nullptr;
};
