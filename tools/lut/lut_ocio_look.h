#pragma once
// A small OpenColorIO config that offers a written LUT as a look, so applications built on OpenColorIO pick the
// grade up by name: one colour space (the space the LUT expects its input in, which is also the look's process
// space) and the look applying the LUT file (or its shaper file and then its 3D file) there.

#include <string>
#include <vector>

struct OcioLookConfig {
  std::string lookName;
  std::string processSpace;            // the colour space the look applies the LUT in
  std::vector<std::string> lutFiles;   // applied in order; names relative to the config's folder
  std::string interpolation;           // "linear", "tetrahedral", or empty for the file's own
  std::vector<std::string> notes;      // comment lines
};

std::string OcioLookConfigText(const OcioLookConfig& config);
// Where the config lies: "grade.cube" gives "grade.ocio".
std::string OcioConfigPathFor(const std::string& lutPath);
// Throws ToolError (usage) for a look or space name that the config's text cannot carry as it is.
void CheckOcioName(const std::string& name, const std::string& option);
