#pragma once
// The one door for a user's edit of a parameter, whoever makes it: --set NAME=VALUE, a grade file's line, the
// editor's edit of a control, a script's assignment. The value's text is read by its kind's parser and checked
// against the parameter's description, then made as the user's edit of the parameter's control in the map's open
// panel (so the map's dialog procedure reacts as in the host: a tint colour picked in its swatch sets the tint's
// numbers, a typed tint number recolours the swatch). What the panel does not show is written through the block
// as a script writes it, unless the caller edits through the panel only. Either way the block's accessor sees the
// write.

#include <optional>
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

// The value as the block stores it, read by the parser of the parameter's kind (spaces around it allowed) and
// checked for type and range; throws ToolError (usage) stating the accepted type or range. Numbers are finite;
// whole numbers and list indexes in range; a list item also by its text, or the start of only one item's text,
// without regard to case, spaces or punctuation; bools 0, 1, true, false; colours "r,g,b", with the swatch's
// alpha as a fourth number if wanted.
struct ParsedParameterValue {
  float floatValue = 0.0f;
  int intValue = 0;
  Color colorValue;
  std::optional<float> colorAlpha;
};
ParsedParameterValue ParseParameterValue(const ParameterInfo& parameter, const std::string& text);

// Where an edit may land: in the panel, else through the block (the command line, grade files, scripts); or in the
// panel only (the editor, whose user sees nothing but the panel).
enum class EditRoute { panelOrBlock, panelOnly };

// The door: parses and checks the text, then makes the edit at time t, through `panel` when given (open at time t
// on the block's map). Throws ToolError (usage) for a bad value, a value the map refuses, and, on the panel-only
// route, an edit the panel cannot make.
void EditParameter(IParamBlock2& block, const ParameterInfo& parameter, const std::string& text, TimeValue t,
                   PanelSession* panel, EditRoute route = EditRoute::panelOrBlock);

// Finds the assignment's parameter (throws ToolError (usage) for an unknown name) and edits it through the door.
void ApplyAssignment(IParamBlock2& block, const ParameterCatalog& catalog, const ParameterAssignment& assignment,
                     TimeValue t, PanelSession* panel = nullptr);
void ApplyAssignments(IParamBlock2& block, const ParameterCatalog& catalog, const std::vector<std::string>& texts,
                      TimeValue t, PanelSession* panel = nullptr);
