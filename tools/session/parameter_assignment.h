#pragma once
// --set NAME=VALUE: checked against the parameter's description, then made as the user's edit of the parameter's
// control in the map's open panel (so the map's dialog procedure reacts as in the host: a tint colour picked in its
// swatch sets the tint's numbers, a typed tint number recolours the swatch). Parameters the panel does not show
// are written through the block as a script writes them. Either way the block's accessor sees the write.

#include <string>
#include <vector>

#include "sdk/max_types.h"

class IParamBlock2;
class ParameterCatalog;
class PanelSession;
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

// Finds, checks and writes one assignment at time t, through `panel` when given (open at time t on the block's
// map); throws ToolError (usage) for unknown names and bad values.
void ApplyAssignment(IParamBlock2& block, const ParameterCatalog& catalog, const ParameterAssignment& assignment,
                     TimeValue t, PanelSession* panel = nullptr);
void ApplyAssignments(IParamBlock2& block, const ParameterCatalog& catalog, const std::vector<std::string>& texts,
                      TimeValue t, PanelSession* panel = nullptr);
