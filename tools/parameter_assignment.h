#pragma once
// --set NAME=VALUE: checked against the parameter's description, then written through the block as a script
// writes it (the block's accessor sees the write).

#include <string>
#include <vector>

#include "sdk/max_types.h"

class IParamBlock2;
class ParameterCatalog;
struct ParameterInfo;

struct ParameterAssignment {
  std::string name;
  std::string value;
};

// Splits "NAME=VALUE"; throws ToolError (usage) when there is no '=' or no name.
ParameterAssignment SplitAssignment(const std::string& text);

// The value as the block stores it, checked for type and range; throws ToolError (usage) stating the accepted
// type or range.
struct ParsedParameterValue {
  float floatValue = 0.0f;
  int intValue = 0;
  Color colourValue;
};
ParsedParameterValue ParseParameterValue(const ParameterInfo& parameter, const std::string& text);

// Finds, checks and writes one assignment at time t; throws ToolError (usage) for unknown names and bad values.
void ApplyAssignment(IParamBlock2& block, const ParameterCatalog& catalog, const ParameterAssignment& assignment,
                     TimeValue t);
void ApplyAssignments(IParamBlock2& block, const ParameterCatalog& catalog, const std::vector<std::string>& texts,
                      TimeValue t);
