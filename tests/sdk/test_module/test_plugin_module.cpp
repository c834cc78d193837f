// A generic plug-in module for the loader tests: one class, a string table, and hooks through which a test
// watches the host's calls and makes the module misbehave.
#include "sdk/class_desc.h"
#include "sdk/reference.h"
#include "sdk/windows_stand_in.h"

using TestModuleObserver = void (*)(const char* event, HINSTANCE instance, void* context);

namespace {

// Null until DllMain first runs. LoadModuleString depends on it, so the description and the class
// names are null before that.
HINSTANCE moduleInstance = nullptr;
TestModuleObserver observer = nullptr;
void* observerContext = nullptr;
BOOL attachResult = TRUE;
int reportedClasses = 1;
// One buffer serves all strings of the module, so a returned pointer shows the new text after the
// next LoadModuleString call. Callers must copy or compare at once.
char stringBuffer[256];

void Report(const char* event) {
  if (observer != nullptr) observer(event, moduleInstance, observerContext);
}

// Returns null, not an empty string, when LoadStringA copies no characters.
const char* LoadModuleString(UINT id) {
  if (moduleInstance == nullptr) return nullptr;
  return LoadStringA(moduleInstance, id, stringBuffer, sizeof stringBuffer) != 0 ? stringBuffer : nullptr;
}

const Class_ID kTestThingClassId(0x7E570001, 0x7E570002);

class TestThing : public ReferenceTarget {
 public:
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return kTestThingClassId; }
};

class TestThingClassDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return 1; }
  // Converted to Animatable before it becomes void, because the host casts the void pointer back
  // to exactly that type.
  void* Create(BOOL) override { return static_cast<Animatable*>(new TestThing); }
  const MCHAR* ClassName() override { return LoadModuleString(3); }
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return kTestThingClassId; }
  const MCHAR* Category() override { return LoadModuleString(2); }
  const MCHAR* InternalName() override { return "TestThing"; }
  HINSTANCE HInstance() override { return moduleInstance; }
};

// A static object of the library: the host gets its address, must not delete it, and may use it
// only while the module stays loaded.
TestThingClassDesc testThingDesc;

}  // namespace

HOST_EXPORT void TestModuleSetObserver(TestModuleObserver callback, void* context) {
  observer = callback;
  observerContext = context;
}

// attach: what DllMain answers on process attach; classes: what LibNumberClasses reports (only class 0 exists).
HOST_EXPORT void TestModuleSetBehaviour(BOOL attach, int classes) {
  attachResult = attach;
  reportedClasses = classes;
}

HOST_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  // Stored before anything is reported, so the observer already receives the instance with the
  // attach event.
  moduleInstance = instance;
  if (reason == DLL_PROCESS_ATTACH) {
    InitCommonControls();
    Report("DllMain attach");
    return attachResult;
  }
  if (reason == DLL_PROCESS_DETACH) Report("DllMain detach");
  return TRUE;
}

HOST_EXPORT const char* LibDescription() { return LoadModuleString(1); }

HOST_EXPORT int LibNumberClasses() {
  Report("LibNumberClasses");
  return reportedClasses;
}

// Any index but 0 yields null, so a reported count of 2 makes the host meet a missing descriptor
// at index 1.
HOST_EXPORT ClassDesc* LibClassDesc(int index) {
  Report(index == 0 ? "LibClassDesc 0" : "LibClassDesc other");
  return index == 0 ? &testThingDesc : nullptr;
}

HOST_EXPORT ULONG LibVersion() { return 0x12345678; }
