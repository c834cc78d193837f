#pragma once
// The info command: its options as given, and the description made from them.

#include <cstdio>
#include <string>

struct InfoOptions {
  std::string modulePath;
  bool colorSpaces = false;     // --colorspaces: list the colour config's spaces instead of the module
  bool json = false;             // --json: one JSON document instead of the lines
  std::string colorConfigPath;  // --colorconfig FILE
  std::string picturePath;       // FILE: how that picture was made instead of the module
};

// Returns the exit status or throws ToolError.
int RunInfo(const InfoOptions& options, std::FILE* output);
// info FILE and info --colorspaces, which need the image library.
int RunInfoPictures(const InfoOptions& options, std::FILE* output);
