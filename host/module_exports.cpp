// What the host calls by plain name after loading the module, and the module's entry point.

#include "host/module_statics.h"
#include "host/module_strings.h"
#include "host/prismel_class_desc.h"
#include "resources/huewright_resource_ids.h"
#include "sdk/custom_controls.h"
#include "sdk/windows_stand_in.h"

namespace {

// Host release 12000, SDK API 33, revision 0.
constexpr ULONG kLibVersion = 0x2EE02100;

int controlsInitialised = 0;

}  // namespace

HOST_EXPORT const MCHAR* LibDescription() { return huewright::LoadModuleString(IDS_LIB_DESCRIPTION); }

HOST_EXPORT int LibNumberClasses() { return 1; }

HOST_EXPORT ClassDesc* LibClassDesc(int index) {
  return index == 0 ? &huewright::ThePrismelClassDesc() : nullptr;
}

HOST_EXPORT ULONG LibVersion() { return kLibVersion; }

HOST_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD /*reason*/, LPVOID /*reserved*/) {
  huewright::SetModuleInstance(instance);
  if (controlsInitialised == 0) {
    controlsInitialised = 1;
    InitCustomControls(instance);
    InitCommonControls();
  }
  return TRUE;
}
