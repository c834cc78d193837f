#pragma once
// The panel's user dialog procedure: on top of the host's own control bindings it only routes the Tint and
// Strength spinners and the tint swatches to the tint coupling. Stateless: one instance serves every map.

#include "sdk/param_map.h"

class PrismelDlgProc : public ParamMap2UserDlgProc {
 public:
  INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  // The one instance is a static object of the module.
  void DeleteThis() override {}
};
