// The material editor's panels of the map: the block's automatic rollout plus the texture output's own.

#include "host/prismel.h"

#include "host/module_statics.h"
#include "host/prismel_class_desc.h"
#include "sdk/param_map.h"

namespace {

// The texture-output panel of the most recent CreateParamDlg, shared by all maps of the class; the editor
// shows one map's panels at a time.
ParamDlg* textureOutputDialog = nullptr;

}  // namespace

ParamDlg* Prismel::CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) {
  IAutoMParamDlg* masterDlg = huewright::ThePrismelClassDesc().CreateParamDlgs(hwMtlEdit, imp, this);
  if (masterDlg == nullptr) return nullptr;
  textureOutputDialog = texout != nullptr ? texout->CreateParamDlg(hwMtlEdit, imp) : nullptr;
  if (textureOutputDialog != nullptr) masterDlg->AddDlg(textureOutputDialog);
  return masterDlg;
}

BOOL Prismel::SetDlgThing(ParamDlg* dlg) {
  // The stored panel may have been closed since and its address reused: only a texture-output panel qualifies.
  if (dlg != nullptr && dlg == textureOutputDialog && texout != nullptr && dlg->ClassID() == texout->ClassID()) {
    textureOutputDialog->SetThing(texout);
    return TRUE;
  }
  return FALSE;
}
