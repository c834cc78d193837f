/*
 * Finds a dialog's direct child by ID, and the nearest panel at a window or above it through its
 * parents.
 */
#include "sdk/window.h"

HWND GetDlgItem(HWND dialog, int id) {
  if (dialog == nullptr) return nullptr;
  for (const auto& child : dialog->children) {
    if (child->id == id) return child.get();
  }
  return nullptr;
}

IParamMap2* PanelOfWindow(HWND window) {
  for (HWND at = window; at != nullptr; at = at->parent) {
    if (at->panel != nullptr) return at->panel;
  }
  return nullptr;
}
