#pragma once
// The open panel as the page draws it, read from the panel's own windows and its parameter description, so any
// module's panel can be shown: the layout (every dialog item at its place in pixels, its kind, text, tab stop, list
// items and bound parameter) once, and the controls' current state after every edit.

#include <string>

#include "sdk/max_types.h"

class IParamMap2;

// Pixels a dialog unit spans, as the dialog's font defines them: the font's average character width over 4
// horizontally and its character height over 8 vertically.
struct DialogBaseUnits {
  int width = 0;   // average character width in pixels
  int height = 0;  // character height in pixels
};
DialogBaseUnits BaseUnitsOfFont(const std::string& fontName, int pointSize);
// Dialog units to pixels, rounded as the system rounds them.
int DialogUnitsToPixelsX(int units, const DialogBaseUnits& base);
int DialogUnitsToPixelsY(int units, const DialogBaseUnits& base);

std::string PanelLayoutJson(IParamMap2& rollout, HINSTANCE module);
std::string PanelStateJson(IParamMap2& rollout);
