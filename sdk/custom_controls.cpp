#include "sdk/custom_controls.h"

#include <atomic>
#include <cmath>
#include <strings.h>

#include "sdk/float_to_int.h"
#include "sdk/panel_registry.h"
#include "sdk/param_map.h"

namespace {

std::atomic<int> customControlsInits{0};

bool IsClass(HWND window, const char* className) {
  return window != nullptr && strcasecmp(window->className.c_str(), className) == 0;
}

}  // namespace

AColor IColorSwatch::GetAColor() const { return window != nullptr ? window->color : AColor(); }

void IColorSwatch::SetAColor(AColor c, int notify) {
  if (window == nullptr) return;
  window->color = c;
  // Sent after the window holds the new colour, so whoever handles the edit and reads the swatch
  // sees it.
  if (notify) PanelControlEdited(window, CC_COLOR_CHANGE, MAKEWPARAM(window->id, 0));
}

IColorSwatch* GetIColorSwatch(HWND window) {
  // Each call makes a new wrapper, which the caller gives back to ReleaseIColorSwatch; the window
  // stays.
  return IsClass(window, kColorSwatchClass) ? new IColorSwatch(window) : nullptr;
}

void ReleaseIColorSwatch(IColorSwatch* swatch) { delete swatch; }

float ISpinnerControl::GetFVal() const { return window != nullptr ? window->value : 0.0f; }

int ISpinnerControl::GetIVal() const { return TruncateToInt(GetFVal()); }

void ISpinnerControl::SetValue(float v, int notify) {
  if (window == nullptr) return;
  // Stored as given, with no clamping to a range here.
  window->value = v;
  if (notify) PanelControlEdited(window, CC_SPINNER_CHANGE, MAKEWPARAM(window->id, 0));
}

ISpinnerControl* GetISpinner(HWND window) {
  return IsClass(window, kSpinnerClass) ? new ISpinnerControl(window) : nullptr;
}

void ReleaseISpinner(ISpinnerControl* spinner) { delete spinner; }

void InitCustomControls(HINSTANCE instance) {
  (void)instance;
  customControlsInits.fetch_add(1);
}

int CustomControlsInitCount() { return customControlsInits.load(); }
