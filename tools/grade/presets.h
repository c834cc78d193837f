#pragma once
// Named grades of ours, as lists of NAME=VALUE assignments.

#include <string>
#include <vector>

struct GradePreset {
  const char* name;
  const char* description;
  std::vector<std::string> assignments;
};

const std::vector<GradePreset>& GradePresets();
// Throws ToolError (usage) naming the presets there are.
const GradePreset& FindGradePreset(const std::string& name);
