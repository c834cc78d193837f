#pragma once
// A user's edit of a panel as one call, acting like the real control: the binding writes the parameter (at the
// panel's time), then the control's message reaches the panel's dialog procedure. `panel` is the dialog window
// (IParamMap2::GetHWnd). Unknown controls and out-of-list items are ignored, as a real panel offers no such edit.

#include "sdk/max_types.h"

class Texmap;

// Dragging or typing: the value is clamped to the parameter's range; CC_SPINNER_CHANGE with the spinner's ID.
// Either the spinner's or its edit field's ID may be given.
void UserSetSpinner(HWND panel, int spinnerId, float value);
// The colour picker: CC_COLOR_CHANGE with the swatch's ID.
void UserPickColor(HWND panel, int swatchId, const AColor& color);
// WM_COMMAND with CBN_SELCHANGE.
void UserChooseListItem(HWND panel, int comboId, int index);
// WM_COMMAND with BN_CLICKED.
void UserSetCheckBox(HWND panel, int checkBoxId, bool checked);
// Dropping a map on a map button (nullptr clears it): WM_COMMAND with BN_CLICKED.
void UserAssignMap(HWND panel, int buttonId, Texmap* map);

// What the controls show.
float PanelSpinnerValue(HWND panel, int spinnerId);
AColor PanelSwatchColor(HWND panel, int swatchId);
Texmap* PanelMapButtonMap(HWND panel, int buttonId);
bool PanelCheckBox(HWND panel, int checkBoxId);
int PanelListSelection(HWND panel, int comboId);
int PanelListItemCount(HWND panel, int comboId);
std::string PanelListItemText(HWND panel, int comboId, int index);
std::string PanelControlText(HWND panel, int controlId);
