#pragma once
// The stand-in window: one per dialog and per dialog item of a headless panel. It holds what the real control
// would show; the panel's bindings keep it in step with the parameter block.

#include <memory>
#include <string>
#include <vector>

#include "sdk/max_types.h"

class IParamMap2;
class ReferenceTarget;

struct HWND__ {
  int id = 0;
  std::string className;
  std::string text;
  unsigned long style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  HWND__* parent = nullptr;
  std::vector<std::unique_ptr<HWND__>> children;
  // The panel a dialog window belongs to (set on the dialog window only).
  IParamMap2* panel = nullptr;

  // The control's state, whichever its kind uses.
  float value = 0.0f;                    // spinner and edit field
  AColor color{0.0f, 0.0f, 0.0f, 1.0f};  // colour swatch: opaque until a colour with its own alpha is picked
  int checked = 0;                       // check box
  int selection = -1;                    // combo box
  std::vector<std::string> items;        // combo box
  ReferenceTarget* mapTarget = nullptr;  // map button (not owned)
};

// Window classes of the host's custom controls and the standard ones.
inline constexpr const char* kColorSwatchClass = "ColorSwatch";
inline constexpr const char* kCustButtonClass = "CustButton";
inline constexpr const char* kCustEditClass = "CustEdit";
inline constexpr const char* kSpinnerClass = "SpinnerControl";
inline constexpr const char* kComboBoxClass = "ComboBox";
inline constexpr const char* kButtonClass = "Button";
inline constexpr const char* kStaticClass = "Static";

// The panel whose dialog window is `window` or an ancestor of it; nullptr otherwise.
IParamMap2* PanelOfWindow(HWND window);
