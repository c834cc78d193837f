#pragma once
// The edit command: its options as given, and the editor served from them.

#include <string>

#include "tools/session/map_setup.h"

struct EditOptions {
  MapSetupOptions setup;
  std::string backgroundPath, foregroundPath, foregroundBPath;
  std::string portText;                 // empty: a free port
  std::string previewText = "4096x4096";  // the largest preview the page may ask for
  std::string threadsText;              // empty: all cores
  std::string maxMegapixelsText;        // empty: the editor's default limit
  std::string colorSpaceIn, colorSpaceOut, colorConfigPath;  // as render takes them
  bool open = false;                    // start the desktop's browser
};

// Serves the editor until Ctrl-C or SIGTERM; returns the exit status or throws ToolError.
int RunEdit(const EditOptions& options);
