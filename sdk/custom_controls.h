#pragma once
// The host's custom controls over the stand-in windows: colour swatches and spinners.

#include "sdk/max_types.h"
#include "sdk/window.h"

class IColorSwatch {
 public:
  explicit IColorSwatch(HWND window) : window(window) {}
  AColor GetAColor() const;
  // With notify, the panel's binding writes the colour parameter, then CC_COLOR_CHANGE (the swatch's ID in the low
  // word of wParam) reaches the panel's dialog procedure, both before this returns.
  void SetAColor(AColor c, int notify);
  Color GetColor() const { return GetAColor().ToColor(); }
  void SetColor(Color c, int notify) { SetAColor(AColor(c, GetAColor().a), notify); }
  HWND GetHWnd() const { return window; }

 private:
  HWND window;
};

// nullptr unless the window is a colour swatch.
IColorSwatch* GetIColorSwatch(HWND window);
void ReleaseIColorSwatch(IColorSwatch* swatch);

class ISpinnerControl {
 public:
  explicit ISpinnerControl(HWND window) : window(window) {}
  float GetFVal() const;
  int GetIVal() const;
  // With notify, the binding writes the parameter, then CC_SPINNER_CHANGE reaches the dialog procedure.
  void SetValue(float v, int notify);
  void SetValue(int v, int notify) { SetValue(static_cast<float>(v), notify); }
  HWND GetHWnd() const { return window; }

 private:
  HWND window;
};

// nullptr unless the window is a spinner.
ISpinnerControl* GetISpinner(HWND window);
void ReleaseISpinner(ISpinnerControl* spinner);

void InitCustomControls(HINSTANCE instance);
// How often InitCustomControls was called (test hook).
int CustomControlsInitCount();
