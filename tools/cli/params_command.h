#pragma once
// The params command: its options as given, and the listing or grade file made from them.

#include <cstdio>
#include <string>

#include "tools/session/map_setup.h"

struct ParamsOptions {
  MapSetupOptions setup;
  std::string writeSettingsPath;  // --write-settings FILE
  bool json = false;              // --json: the listing as one JSON document
};

// Returns the exit status or throws ToolError.
int RunParams(const ParamsOptions& options, std::FILE* output);
