/*
 * Reads a parameter's value from text and makes the edit. SplitAssignment separates name and
 * value, the catalog finds the parameter, and ParseParameterValue picks the parser for its kind.
 * EditParameter then tries the panel and, if the route allows it, falls back to the block. Nothing
 * is written until the whole value has passed its checks, but a list of assignments is applied one
 * by one, so those before a bad one stay made.
 */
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
  // The ranges are spelled out for ASCII, so the result does not depend on the locale and other
  // bytes are dropped: "Mode-2 (HLS)" becomes "mode2hls".
  std::string loose;
  for (char c : text) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) loose += c;
    if (c >= 'A' && c <= 'Z') loose += static_cast<char>(c - 'A' + 'a');
  }
  return loose;
}

// Returns the error instead of throwing it, so the throw stays visible at the place of the check.
ToolError BadValue(const ParameterInfo& parameter, const std::string& text, const std::string& problem) {
  return UsageError(parameter.internalName + "=" + PrintableText(text) + ": " + problem,
                    "give " + parameter.internalName + " " + AcceptedValuesText(parameter));
}

// Text that reads as a whole number is taken as an index and never compared with the item texts.
int ListIndex(const ParameterInfo& parameter, const std::string& text) {
  const ParamDef& def = *parameter.def;
  const int low = def.hasRange ? def.rangeLowInt : 0;
  // Without a declared range the items set the limits: 5 items allow 0 to 4. An empty list gives a
  // high of -1, so every index is refused.
  const int high = def.hasRange ? def.rangeHighInt : static_cast<int>(parameter.listItems.size()) - 1;
  if (const auto index = ParseInt(text)) {
    if (*index < low || *index > high) throw BadValue(parameter, text, "index out of range " + RangeText(parameter));
    return *index;
  }
  // An exact item first, then an item that the text begins, if only one does.
  const std::string wanted = LooseText(text);
  // Prefix matches are only counted during the loop, so an exact item further down still wins.
  // With the items "Soft Light" and "Soft Burn", "soft" counts two and is refused, while "soft l"
  // counts one and gives index 0.
  int prefixMatch = -1;
  int prefixMatches = 0;
  // Text without a letter or digit leaves wanted empty, which would be a prefix of every item, so
  // the loop is skipped and the text is refused.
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

// The first equals sign splits, so "a=b=c" gives the name "a" and the value "b=c". An empty value
// passes here and is left to the value's parser.
ParameterAssignment SplitAssignment(const std::string& text) {
  const auto equals = text.find('=');
  if (equals == std::string::npos || equals == 0) {
    throw UsageError("--set \"" + PrintableText(text) + "\" is not NAME=VALUE", "write it like --set blend=0.5");
  }
  ParameterAssignment assignment;
  assignment.name = std::string(TrimSpaces(std::string_view(text).substr(0, equals)));
  assignment.value = std::string(TrimSpaces(std::string_view(text).substr(equals + 1)));
  // Needed besides the test for a leading equals sign: " =0.5" passes that one, and its name is
  // empty only after trimming.
  if (assignment.name.empty()) {
    throw UsageError("--set \"" + PrintableText(text) + "\" names no parameter", "write it like --set blend=0.5");
  }
  return assignment;
}

namespace {

// One parser per kind: each reads the text and checks it against the parameter's description.

float NumberValue(const ParameterInfo& parameter, const std::string& text) {
  const ParamDef& def = *parameter.def;
  const auto value = ParseFloat(text);
  if (!value) throw BadValue(parameter, text, "not a number");
  // Tested apart from the range, because a parameter without a range would otherwise accept
  // infinity or NaN.
  if (!std::isfinite(*value)) throw BadValue(parameter, text, "not a finite number");
  if (def.hasRange && !(*value >= def.rangeLowFloat && *value <= def.rangeHighFloat)) {
    throw BadValue(parameter, text, "out of range " + RangeText(parameter));
  }
  return *value;
}

int WholeNumberValue(const ParameterInfo& parameter, const std::string& text) {
  const ParamDef& def = *parameter.def;
  const auto value = ParseInt(text);
  if (!value) throw BadValue(parameter, text, "not a whole number");
  if (def.hasRange && (*value < def.rangeLowInt || *value > def.rangeHighInt)) {
    throw BadValue(parameter, text, "out of range " + RangeText(parameter));
  }
  return *value;
}

int BoolValue(const ParameterInfo& parameter, const std::string& text) {
  const auto value = ParseBool(text);
  if (!value) throw BadValue(parameter, text, "not a bool");
  return *value ? 1 : 0;
}

// "r,g,b", or "r,g,b,a" with the swatch's alpha; whether the panel can take it (no component below 0) is the
// panel's rule, as a script may write such a colour through the block.
void ColorValue(const ParameterInfo& parameter, const std::string& text, ParsedParameterValue& parsed) {
  std::vector<std::string_view> parts;
  std::string_view rest = text;
  // Stops at the fifth part, which is enough to know that there are too many. "0.2,0.4,0.6" gives
  // three parts: after the second comma none is found, substr takes the rest, and the loop breaks.
  for (auto comma = rest.find(','); parts.size() < 5; comma = rest.find(',')) {
    parts.push_back(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  if (parts.size() != 3 && parts.size() != 4) throw BadValue(parameter, text, "not three numbers r,g,b");
  float components[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto value = ParseFloat(TrimSpaces(parts[i]));
    if (!value || !std::isfinite(*value)) throw BadValue(parameter, text, "not three finite numbers r,g,b");
    components[i] = *value;
  }
  parsed.colorValue = Color(components[0], components[1], components[2]);
  // The alpha stays unset for three numbers, which tells PickColor to keep the swatch's own alpha
  // instead of setting 1.
  if (parts.size() == 4) parsed.colorAlpha = components[3];
}

}  // namespace

// Fills only the fields of the parameter's kind and leaves the others at their defaults. Lists and
// bools share intValue with whole numbers, so a reader of the result must go by the kind. A kind
// without a parser throws.
ParsedParameterValue ParseParameterValue(const ParameterInfo& parameter, const std::string& given) {
  const std::string text(TrimSpaces(given));
  ParsedParameterValue parsed;
  switch (parameter.kind) {
    case ParameterKind::floatNumber: parsed.floatValue = NumberValue(parameter, text); return parsed;
    case ParameterKind::integer: parsed.intValue = WholeNumberValue(parameter, text); return parsed;
    case ParameterKind::list: parsed.intValue = ListIndex(parameter, text); return parsed;
    case ParameterKind::boolean: parsed.intValue = BoolValue(parameter, text); return parsed;
    case ParameterKind::color: ColorValue(parameter, text, parsed); return parsed;
    default: throw BadValue(parameter, text, std::string("a ") + KindName(parameter.kind) + " parameter");
  }
}

namespace {

// The edit a user makes in the panel for this value; false when the panel cannot make it.
bool EditInPanel(PanelSession& panel, const ParameterInfo& parameter, const ParsedParameterValue& value) {
  const ParamDef& def = *parameter.def;
  // The kind picks the edit, and the PanelSession method then checks that the parameter's control
  // is of the fitting type. Whole numbers and floats both go through the spinner.
  switch (parameter.kind) {
    case ParameterKind::floatNumber: return panel.EditNumber(def, value.floatValue);
    case ParameterKind::integer: return panel.EditNumber(def, static_cast<float>(value.intValue));
    case ParameterKind::list: return panel.ChooseListItem(def, value.intValue);
    case ParameterKind::boolean: return panel.SetCheckBox(def, value.intValue != 0);
    case ParameterKind::color: return panel.PickColor(def, value.colorValue, value.colorAlpha);
    default: return false;
  }
}

}  // namespace

// The value is parsed before either route is tried, so both get the same checks. A successful
// panel edit returns at once; writing the block as well would make the edit twice.
void EditParameter(IParamBlock2& block, const ParameterInfo& parameter, const std::string& text, TimeValue t,
                   PanelSession* panel, EditRoute route) {
  const ParsedParameterValue value = ParseParameterValue(parameter, text);
  if (panel != nullptr && EditInPanel(*panel, parameter, value)) return;
  const std::string shown = parameter.internalName + "=" + PrintableText(TrimSpaces(text));
  if (route == EditRoute::panelOnly) {
    // A colour below 0 is told apart from a missing control, because the two need different
    // advice: the first has a wrong value, the second needs another route.
    if (parameter.kind == ParameterKind::color && !PickableColor(value.colorValue)) {
      throw UsageError(shown + ": a colour component below 0, which no colour picker gives",
                       "give " + parameter.internalName + " " + AcceptedValuesText(parameter) + ", none below 0");
    }
    throw UsageError(shown + ": the panel shows no control for " + parameter.internalName,
                     "set it with --set or a grade file");
  }
  // Starts as FALSE so that a kind the switch does not write ends in the error below, not in
  // silent success.
  BOOL written = FALSE;
  switch (parameter.kind) {
    case ParameterKind::floatNumber: written = block.SetValue(parameter.id, t, value.floatValue); break;
    case ParameterKind::integer:
    case ParameterKind::list:
    case ParameterKind::boolean: written = block.SetValue(parameter.id, t, value.intValue); break;
    case ParameterKind::color: written = block.SetValue(parameter.id, t, value.colorValue); break;
    default: break;
  }
  if (!written) throw UsageError("the map refused " + shown, "give " + AcceptedValuesText(parameter));
}

void ApplyAssignment(IParamBlock2& block, const ParameterCatalog& catalog, const ParameterAssignment& assignment,
                     TimeValue t, PanelSession* panel) {
  EditParameter(block, catalog.FindOrExplain(assignment.name), assignment.value, t, panel);
}

// Texts are applied in order, so of two assignments to one parameter the later one stands.
void ApplyAssignments(IParamBlock2& block, const ParameterCatalog& catalog, const std::vector<std::string>& texts,
                      TimeValue t, PanelSession* panel) {
  for (const std::string& text : texts) ApplyAssignment(block, catalog, SplitAssignment(text), t, panel);
}
