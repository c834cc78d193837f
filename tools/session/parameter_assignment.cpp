#include "tools/session/parameter_assignment.h"

#include <cmath>

#include "sdk/param_block.h"
#include "tools/session/panel_session.h"
#include "tools/grade/parameter_catalog.h"
#include "tools/common/tool_error.h"
#include "tools/common/value_text.h"

namespace {

// Item texts compared without case, spaces or punctuation: "hls working mode" and "HLS Working Mode" match.
std::string LooseText(std::string_view text) {
  std::string loose;
  for (char c : text) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) loose += c;
    if (c >= 'A' && c <= 'Z') loose += static_cast<char>(c - 'A' + 'a');
  }
  return loose;
}

ToolError BadValue(const ParameterInfo& parameter, const std::string& text, const std::string& problem) {
  return UsageError(parameter.internalName + "=" + PrintableText(text) + ": " + problem,
                    "give " + parameter.internalName + " " + AcceptedValuesText(parameter));
}

int ListIndex(const ParameterInfo& parameter, const std::string& text) {
  const ParamDef& def = *parameter.def;
  const int low = def.hasRange ? def.rangeLowInt : 0;
  const int high = def.hasRange ? def.rangeHighInt : static_cast<int>(parameter.listItems.size()) - 1;
  if (const auto index = ParseInt(text)) {
    if (*index < low || *index > high) throw BadValue(parameter, text, "index out of range " + RangeText(parameter));
    return *index;
  }
  // An exact item first, then an item that the text begins, if only one does.
  const std::string wanted = LooseText(text);
  int prefixMatch = -1;
  int prefixMatches = 0;
  for (std::size_t i = 0; i < parameter.listItems.size() && !wanted.empty(); ++i) {
    const std::string item = LooseText(parameter.listItems[i]);
    if (item == wanted) return static_cast<int>(i);
    if (item.compare(0, wanted.size(), wanted) == 0) {
      prefixMatch = static_cast<int>(i);
      ++prefixMatches;
    }
  }
  if (prefixMatches == 1) return prefixMatch;
  throw BadValue(parameter, text, prefixMatches > 1 ? "more than one item begins so" : "no such item");
}

}  // namespace

ParameterAssignment SplitAssignment(const std::string& text) {
  const auto equals = text.find('=');
  if (equals == std::string::npos || equals == 0) {
    throw UsageError("--set \"" + PrintableText(text) + "\" is not NAME=VALUE", "write it like --set blend=0.5");
  }
  ParameterAssignment assignment;
  assignment.name = std::string(TrimSpaces(std::string_view(text).substr(0, equals)));
  assignment.value = std::string(TrimSpaces(std::string_view(text).substr(equals + 1)));
  if (assignment.name.empty()) {
    throw UsageError("--set \"" + PrintableText(text) + "\" names no parameter", "write it like --set blend=0.5");
  }
  return assignment;
}

ParsedParameterValue ParseParameterValue(const ParameterInfo& parameter, const std::string& text) {
  const ParamDef& def = *parameter.def;
  ParsedParameterValue parsed;
  switch (parameter.kind) {
    case ParameterKind::floatNumber: {
      const auto value = ParseFloat(text);
      if (!value) throw BadValue(parameter, text, "not a number");
      if (!std::isfinite(*value)) throw BadValue(parameter, text, "not a finite number");
      if (def.hasRange && !(*value >= def.rangeLowFloat && *value <= def.rangeHighFloat)) {
        throw BadValue(parameter, text, "out of range " + RangeText(parameter));
      }
      parsed.floatValue = *value;
      return parsed;
    }
    case ParameterKind::integer: {
      const auto value = ParseInt(text);
      if (!value) throw BadValue(parameter, text, "not a whole number");
      if (def.hasRange && (*value < def.rangeLowInt || *value > def.rangeHighInt)) {
        throw BadValue(parameter, text, "out of range " + RangeText(parameter));
      }
      parsed.intValue = *value;
      return parsed;
    }
    case ParameterKind::list: parsed.intValue = ListIndex(parameter, text); return parsed;
    case ParameterKind::boolean: {
      const auto value = ParseBool(text);
      if (!value) throw BadValue(parameter, text, "not a bool");
      parsed.intValue = *value ? 1 : 0;
      return parsed;
    }
    case ParameterKind::colour: {
      float components[3];
      std::string_view rest = text;
      for (int i = 0; i < 3; ++i) {
        const auto comma = rest.find(',');
        const bool last = i == 2;
        if (last != (comma == std::string_view::npos)) throw BadValue(parameter, text, "not three numbers r,g,b");
        const auto value = ParseFloat(TrimSpaces(rest.substr(0, comma)));
        if (!value || !std::isfinite(*value)) throw BadValue(parameter, text, "not three finite numbers r,g,b");
        components[i] = *value;
        if (!last) rest = rest.substr(comma + 1);
      }
      parsed.colourValue = Color(components[0], components[1], components[2]);
      return parsed;
    }
    default: throw BadValue(parameter, text, std::string("a ") + KindName(parameter.kind) + " parameter");
  }
}

namespace {

// The edit a user makes in the panel for this value; false when the panel does not show the parameter.
bool EditInPanel(PanelSession& panel, const ParameterInfo& parameter, const ParsedParameterValue& value) {
  const ParamDef& def = *parameter.def;
  switch (parameter.kind) {
    case ParameterKind::floatNumber: return panel.EditNumber(def, value.floatValue);
    case ParameterKind::integer: return panel.EditNumber(def, static_cast<float>(value.intValue));
    case ParameterKind::list: return panel.ChooseListItem(def, value.intValue);
    case ParameterKind::boolean: return panel.SetCheckBox(def, value.intValue != 0);
    case ParameterKind::colour: return panel.PickColor(def, value.colourValue);
    default: return false;
  }
}

}  // namespace

void ApplyAssignment(IParamBlock2& block, const ParameterCatalog& catalog, const ParameterAssignment& assignment,
                     TimeValue t, PanelSession* panel) {
  const ParameterInfo& parameter = catalog.FindOrExplain(assignment.name);
  const ParsedParameterValue value = ParseParameterValue(parameter, assignment.value);
  if (panel != nullptr && EditInPanel(*panel, parameter, value)) return;
  BOOL written = FALSE;
  switch (parameter.kind) {
    case ParameterKind::floatNumber: written = block.SetValue(parameter.id, t, value.floatValue); break;
    case ParameterKind::integer:
    case ParameterKind::list:
    case ParameterKind::boolean: written = block.SetValue(parameter.id, t, value.intValue); break;
    case ParameterKind::colour: written = block.SetValue(parameter.id, t, value.colourValue); break;
    default: break;
  }
  if (!written) {
    throw UsageError("the map refused " + PrintableText(assignment.name + "=" + assignment.value),
                     "give " + AcceptedValuesText(parameter));
  }
}

void ApplyAssignments(IParamBlock2& block, const ParameterCatalog& catalog, const std::vector<std::string>& texts,
                      TimeValue t, PanelSession* panel) {
  for (const std::string& text : texts) ApplyAssignment(block, catalog, SplitAssignment(text), t, panel);
}
