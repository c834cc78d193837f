/*
 * Builds a table of a parameter block's parameters and turns their kinds, ranges, defaults and
 * current values into text. The constructor walks the block's description once, and lookups and
 * listings then work on that table. The text functions switch on the kind that KindOf settled, and
 * go back through the `def` pointer for ranges and defaults. Current values come from the live
 * block instead, by parameter id.
 */
#include "tools/grade/parameter_catalog.h"

#include "sdk/param_block.h"
#include "sdk/stand_in_texmaps.h"
#include "sdk/texmap.h"
#include "tools/common/name_suggestions.h"
#include "tools/common/tool_error.h"
#include "tools/common/value_text.h"

namespace {

std::string LoadModuleText(HINSTANCE instance, int id) {
  char buffer[256];
  // LoadStringA cuts longer text to fit the buffer and returns 0 when there is no such string,
  // which becomes an empty name here.
  const int length = LoadStringA(instance, static_cast<UINT>(id), buffer, static_cast<int>(sizeof buffer));
  return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

ParameterKind KindOf(const ParamDef& def) {
  switch (def.type) {
    case TYPE_FLOAT: return ParameterKind::floatNumber;
    // The block stores lists as plain integers; having item strings is what makes one a list. A
    // parameter of kind list therefore has at least one item.
    case TYPE_INT: return def.listItemStringIds.empty() ? ParameterKind::integer : ParameterKind::list;
    case TYPE_BOOL: return ParameterKind::boolean;
    case TYPE_RGBA: return ParameterKind::color;
    case TYPE_TEXMAP: return ParameterKind::map;
    case TYPE_REFTARG: return ParameterKind::reference;
    default: return ParameterKind::other;
  }
}

// Commas without spaces, the same "r,g,b" form that AcceptedValuesText describes.
std::string ColorText(const Color& color) {
  return FormatFloatShort(color.r) + "," + FormatFloatShort(color.g) + "," + FormatFloatShort(color.b);
}

std::string IndexText(const ParameterInfo& parameter, int index) {
  std::string text = std::to_string(index);
  // An index outside the items is shown bare instead of failing: with items Copy and Screen, 1
  // gives "1 (Screen)" and 7 gives "7".
  if (index >= 0 && static_cast<std::size_t>(index) < parameter.listItems.size()) {
    text += " (" + parameter.listItems[static_cast<std::size_t>(index)] + ")";
  }
  return text;
}

std::string TargetText(ReferenceTarget* target) {
  if (target == nullptr) return "none";
  MSTR className;
  target->GetClassName(className);
  // An image also shows its size, such as 640x480 after the class name, which tells two images of
  // the same class apart.
  if (auto* image = dynamic_cast<ImageTexmap*>(target)) {
    className.append(" ").append(std::to_string(image->Width())).append("x").append(std::to_string(image->Height()));
  }
  return className.empty() ? "set" : className;
}

}  // namespace

ParameterCatalog::ParameterCatalog(const ParamBlockDesc2& desc, HINSTANCE instance) {
  for (int index = 0; index < desc.Count(); ++index) {
    const ParamDef& def = desc.GetParamDefByIndex(index);
    ParameterInfo parameter;
    parameter.index = index;
    // The id is what GetValue takes; the index is just the position in the description, and the
    // two need not be equal.
    parameter.id = def.id;
    // A std::string must not be built from a null pointer, so a parameter without an internal name
    // gets an empty one.
    parameter.internalName = def.internalName != nullptr ? def.internalName : "";
    parameter.displayName = LoadModuleText(instance, def.localNameStringId);
    parameter.kind = KindOf(def);
    parameter.animatable = (def.flags & P_ANIMATABLE) != 0;
    for (int stringId : def.listItemStringIds) parameter.listItems.push_back(LoadModuleText(instance, stringId));
    // Points into the description, which therefore has to outlive the catalog and any copied
    // ParameterInfo: RangeText and DefaultValueText read through it.
    parameter.def = &def;
    parameters_.push_back(std::move(parameter));
  }
}

// Exact, case-sensitive match; the first one wins. The pointer refers to the catalog's own table,
// so it is good only while the catalog lives. An unknown name gives nullptr, for callers that can
// go on without it.
const ParameterInfo* ParameterCatalog::Find(std::string_view internalName) const {
  for (const ParameterInfo& parameter : parameters_) {
    if (parameter.internalName == internalName) return &parameter;
  }
  return nullptr;
}

const ParameterInfo& ParameterCatalog::FindOrExplain(std::string_view internalName) const {
  if (const ParameterInfo* parameter = Find(internalName)) return *parameter;
  // The suggestions are worked out only after the lookup fails, so a known name costs just the
  // search.
  const auto nearest = NearestNames(internalName, InternalNames());
  throw UsageError("unknown parameter \"" + PrintableText(internalName) + "\"",
                   "did you mean " + JoinAlternatives(nearest) + "? (huewright params lists all " +
                       std::to_string(parameters_.size()) + ")");
}

std::vector<std::string> ParameterCatalog::InternalNames() const {
  std::vector<std::string> names;
  for (const ParameterInfo& parameter : parameters_) names.push_back(parameter.internalName);
  return names;
}

const char* KindName(ParameterKind kind) {
  switch (kind) {
    case ParameterKind::floatNumber: return "float";
    case ParameterKind::integer: return "int";
    case ParameterKind::list: return "list";
    case ParameterKind::boolean: return "bool";
    case ParameterKind::color: return "colour";
    case ParameterKind::map: return "map";
    case ParameterKind::reference: return "reference";
    // There is no default label, so a compiler that checks enum switches can point out a kind
    // added later and not handled here.
    case ParameterKind::other: break;
  }
  return "other";
}

std::string RangeText(const ParameterInfo& parameter) {
  const ParamDef& def = *parameter.def;
  switch (parameter.kind) {
    case ParameterKind::floatNumber:
      if (!def.hasRange) return "";
      return FormatFloatShort(def.rangeLowFloat) + " to " + FormatFloatShort(def.rangeHighFloat);
    case ParameterKind::integer:
    case ParameterKind::list:
      // A declared range takes precedence over the item count. Without one, nine items give "0 to
      // 8"; the test for an empty list keeps size() - 1 from wrapping round to a huge number.
      if (def.hasRange) return std::to_string(def.rangeLowInt) + " to " + std::to_string(def.rangeHighInt);
      if (!parameter.listItems.empty()) return "0 to " + std::to_string(parameter.listItems.size() - 1);
      return "";
    default: return "";
  }
}

std::string AcceptedValuesText(const ParameterInfo& parameter) {
  const std::string range = RangeText(parameter);
  switch (parameter.kind) {
    case ParameterKind::floatNumber: return range.empty() ? "a number" : "a number from " + range;
    case ParameterKind::integer: return range.empty() ? "a whole number" : "a whole number from " + range;
    // The range is not tested for being empty as it is above: a list has items, so RangeText
    // returns something for it.
    case ParameterKind::list: return "an index from " + range + " or an item: " + ListItemsText(parameter);
    case ParameterKind::boolean: return "0, 1, true or false";
    case ParameterKind::color: return "a colour \"r,g,b\" such as 1,0.5,0";
    case ParameterKind::map: return "an image, through --background, --foreground or --foreground-b";
    default: return "nothing: it cannot be set from the command line";
  }
}

std::string ListItemsText(const ParameterInfo& parameter) {
  std::string text;
  for (std::size_t i = 0; i < parameter.listItems.size(); ++i) {
    if (i > 0) text += " | ";
    text += std::to_string(i) + " " + parameter.listItems[i];
  }
  return text;
}

std::string CurrentValueText(IParamBlock2& block, const ParameterInfo& parameter, TimeValue t) {
  // GetValue takes a validity interval, but only the value at t is wanted, so the interval is not
  // looked at afterwards.
  Interval valid = FOREVER;
  switch (parameter.kind) {
    case ParameterKind::floatNumber: {
      float value = 0.0f;
      block.GetValue(parameter.id, t, value, valid);
      return FormatFloatShort(value);
    }
    case ParameterKind::integer:
    case ParameterKind::list: {
      int value = 0;
      block.GetValue(parameter.id, t, value, valid);
      return IndexText(parameter, value);
    }
    case ParameterKind::boolean: {
      // Booleans are read through an int, like the integer kinds, and any value other than 0
      // counts as true.
      int value = 0;
      block.GetValue(parameter.id, t, value, valid);
      return value != 0 ? "true" : "false";
    }
    case ParameterKind::color: {
      Color value;
      block.GetValue(parameter.id, t, value, valid);
      return ColorText(value);
    }
    case ParameterKind::map: {
      Texmap* value = nullptr;
      block.GetValue(parameter.id, t, value, valid);
      return TargetText(value);
    }
    case ParameterKind::reference: {
      ReferenceTarget* value = nullptr;
      block.GetValue(parameter.id, t, value, valid);
      return TargetText(value);
    }
    // The type is not one this code can read, so the block is not asked and "?" is returned, as
    // DefaultValueText does.
    case ParameterKind::other: break;
  }
  return "?";
}

std::string DefaultValueText(const ParameterInfo& parameter) {
  const ParamDef& def = *parameter.def;
  switch (parameter.kind) {
    case ParameterKind::floatNumber: return FormatFloatShort(def.defaultFloat);
    case ParameterKind::integer:
    // The same IndexText as for the current value, so a default and an unchanged value read alike
    // and can be compared as text.
    case ParameterKind::list: return IndexText(parameter, def.defaultInt);
    case ParameterKind::boolean: return def.defaultInt != 0 ? "true" : "false";
    case ParameterKind::color: return ColorText(def.defaultColor);
    case ParameterKind::map:
    // "none" is also what TargetText gives for a null target, so an empty map slot reads the same
    // as its default.
    case ParameterKind::reference: return "none";
    case ParameterKind::other: break;
  }
  return "?";
}
