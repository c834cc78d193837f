#pragma once
// What the tool knows of the map's parameters, all of it read from the block's description and the module's
// string table: internal and display names, kinds, defaults, ranges and list items.

#include <string>
#include <string_view>
#include <vector>

#include "sdk/max_types.h"

class IParamBlock2;
class ParamBlockDesc2;
struct ParamDef;

enum class ParameterKind { floatNumber, integer, list, boolean, color, map, reference, other };

struct ParameterInfo {
  int index = 0;
  ParamID id = 0;
  std::string internalName;
  std::string displayName;
  ParameterKind kind = ParameterKind::other;
  bool animatable = false;
  std::vector<std::string> listItems;  // for lists: item texts by index
  const ParamDef* def = nullptr;
};

class ParameterCatalog {
 public:
  // Display strings come from `instance` (the module); copied at once, as the loader's buffer is shared.
  ParameterCatalog(const ParamBlockDesc2& desc, HINSTANCE instance);

  const std::vector<ParameterInfo>& All() const { return parameters_; }
  const ParameterInfo* Find(std::string_view internalName) const;
  // Throws ToolError (usage) naming the nearest internal names.
  const ParameterInfo& FindOrExplain(std::string_view internalName) const;
  std::vector<std::string> InternalNames() const;

 private:
  std::vector<ParameterInfo> parameters_;
};

const char* KindName(ParameterKind kind);
// "0 to 1", "0 to 8"; "" when the parameter has no range.
std::string RangeText(const ParameterInfo& parameter);
// What the kind accepts, for messages and listings: "a number from 0 to 1", "true or false", ...
std::string AcceptedValuesText(const ParameterInfo& parameter);
// "0 Copy (Replace) | 1 Screen | ..."
std::string ListItemsText(const ParameterInfo& parameter);

// The value at t, read through the block as a script reads it; in the form --set accepts (lists add the item text).
std::string CurrentValueText(IParamBlock2& block, const ParameterInfo& parameter, TimeValue t);
std::string DefaultValueText(const ParameterInfo& parameter);
