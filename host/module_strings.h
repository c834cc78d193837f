#pragma once
// The module's instance handle and its string loader.

#include "sdk/windows_stand_in.h"

namespace huewright {

// Null until the entry point has run.
HINSTANCE ModuleInstance();
void SetModuleInstance(HINSTANCE instance);

// The text of string `id` of the module's string table, or null when there is no instance yet or no such
// string. Every call overwrites the one shared buffer that the previous call returned: use or copy the text
// before loading the next string.
const char* LoadModuleString(int id);

}  // namespace huewright
