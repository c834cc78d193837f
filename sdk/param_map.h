#pragma once
// Headless parameter maps: a panel built from a dialog template, each control bound to its parameter both ways,
// every panel message passed on to the user dialog procedure.

#include "sdk/param_block.h"
#include "sdk/param_dlg.h"
#include "sdk/window.h"

constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT CC_SPINNER_CHANGE = 1624;
constexpr UINT CC_SPINNER_BUTTONDOWN = 1625;
constexpr UINT CC_SPINNER_BUTTONUP = 1626;
constexpr UINT CC_COLOR_CHANGE = 1627;
// Notification codes in the high word of WM_COMMAND's wParam.
constexpr UINT BN_CLICKED = 0;
constexpr UINT CBN_SELCHANGE = 1;

class ParamMap2UserDlgProc {
 public:
  virtual ~ParamMap2UserDlgProc() = default;
  virtual INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  // Called when a parameter map that used this procedure closes.
  virtual void DeleteThis() = 0;
  virtual void SetThing(ReferenceTarget*) {}
  virtual void Update(TimeValue) {}
  virtual void SetParamBlock(IParamBlock2*) {}
};

class IParamMap2 {
 public:
  virtual ~IParamMap2() = default;
  // nullptr once the block has been deleted while the panel stayed open.
  virtual IParamBlock2* GetParamBlock() = 0;
  virtual void SetParamBlock(IParamBlock2* block) = 0;
  virtual ParamBlockDesc2* GetDesc() = 0;
  virtual HWND GetHWnd() = 0;
  virtual TimeValue GetTime() = 0;
  // Shows the values at the new time.
  virtual void SetTime(TimeValue t) = 0;
  // The control of the parameter (or of every parameter) shows the block's value again; nothing is notified.
  virtual void Invalidate(ParamID id) = 0;
  virtual void Invalidate() = 0;
  // Passes a message to the user dialog procedure (0 when the panel has none).
  virtual INT_PTR SendMessageToDlgProc(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};

// A panel of the block, headless, from the description's dialog template in its class's module. The user
// procedure gets WM_INITDIALOG after every control is filled. Close it with DestroyCPParamMap2.
IParamMap2* CreateCPParamMap2(IParamBlock2* block, IMtlParams* imp, HINSTANCE instance, int dialogTemplateId,
                              ParamMap2UserDlgProc* dlgProc);
void DestroyCPParamMap2(IParamMap2* map);

// The master panel of an object: its rollouts and the panels of its parts.
class IAutoMParamDlg : public ParamDlg {
 public:
  virtual void AddDlg(ParamDlg* dlg) = 0;
  virtual int NumDlgs() = 0;
  virtual ParamDlg* GetDlg(int index) = 0;
  virtual IParamMap2* GetMap() = 0;
  virtual int NumMaps() = 0;
  virtual IParamMap2* GetMap(int index) = 0;
};

// How many parameter maps are open (test hook).
int OpenParamMapCount();
