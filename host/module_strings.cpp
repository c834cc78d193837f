/*
 * Keeps the module's instance handle and loads its string resources through it.
 */
#include "host/module_strings.h"

namespace huewright {

namespace {

HINSTANCE moduleInstance = nullptr;
constexpr int kStringBufferSize = 256;
char stringBuffer[kStringBufferSize];

}  // namespace

HINSTANCE ModuleInstance() { return moduleInstance; }

void SetModuleInstance(HINSTANCE instance) { moduleInstance = instance; }

const char* LoadModuleString(int id) {
  if (moduleInstance == nullptr) return nullptr;
  // Longer text is cut to 255 characters plus the terminator; a length of 0 becomes null.
  const int length = LoadStringA(moduleInstance, static_cast<UINT>(id), stringBuffer, kStringBufferSize);
  return length != 0 ? stringBuffer : nullptr;
}

}  // namespace huewright
