#pragma once
// The eval command: its options as given, and the colours evaluated from them.

#include <cstdio>
#include <string>

#include "tools/session/map_setup.h"

struct EvalOptions {
  MapSetupOptions setup;
  std::string threadsText;
  bool rgb = false;  // --rgb: a line is the background's r g b [a]; the foregrounds come from the options below
  std::string foregroundText, foregroundBText;  // --foreground, --foreground-b: "r,g,b" or "r,g,b,a"
};

// Returns the exit status or throws ToolError.
int RunEval(const EvalOptions& options, int inputDescriptor, std::FILE* output);
