#pragma once
// Checks made before anything is written: no two outputs to one file, and no output over one of the inputs unless
// the user asks for it.

#include <string>
#include <vector>

// A path from the command line and how the user gave it ("-o", "the background image").
struct NamedPath {
  std::string path;
  std::string role;
};

// Paths name one file when they resolve to the same place (links and "./" included), existing or not.
bool SameFile(const std::string& first, const std::string& second);

// Throws ToolError (usage): two outputs naming one file, always; an output naming an input unless `force`.
// Empty paths are skipped.
void CheckOutputPaths(const std::vector<NamedPath>& outputs, const std::vector<NamedPath>& inputs, bool force);
