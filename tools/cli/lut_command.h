#pragma once
// The lut command: its options as given, and the LUT file written from them.

#include <string>
#include <vector>

#include "tools/session/map_setup.h"

struct LutOptions {
  MapSetupOptions setup;
  std::string sizeText;     // points a side; empty: 65
  std::string domainText;   // "MIN,MAX"; empty: 0,1
  std::string shaperText;   // "auto", "curve", "log", "none"; empty: auto
  std::string formatText;   // "cube", "cube3d", "cube-pair", "clf", "hald"; empty: from the output's extension
  std::string threadsText;  // empty: all cores
  std::string colorSpaceIn, colorSpaceOut, colorConfigPath;  // --colorspace-in, --colorspace-out, --colorconfig
  std::string sourceSpace;  // --source-space: the space of the pictures the LUT is for
  std::string latticeText;  // "fitted", "exact"; empty: fitted
  std::string ocioLook;     // --ocio-look NAME: also write a config offering the LUT as this look
  std::string outputPath;
  std::vector<std::string> commandLine;  // the arguments, for the file's notes
  std::string madeFrom;  // --made-from: what the notes name as the grade's source instead of the command line
  bool quiet = false;
  bool json = false;  // --json: one JSON object on stdout at the end instead of the summary line
};

// Returns the exit status or throws ToolError.
int RunLut(const LutOptions& options);
