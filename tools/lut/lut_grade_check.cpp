/*
 * Asks the map, through its grade inputs interface, what red, green and blue each read at time t,
 * and throws at the first read that a LUT cannot reproduce. Returning without a throw means the
 * grade fits. The catalog turns the parameter IDs in the map's answer into names, so the message
 * can say which setting to change.
 */
#include "tools/lut/lut_grade_check.h"

#include <cstddef>
#include <string>

#include "interfaces/grade_inputs.h"
#include "sdk/param_block.h"
#include "sdk/stand_in_texmaps.h"
#include "tools/grade/parameter_catalog.h"
#include "tools/common/tool_error.h"

namespace {

const ParameterInfo& ParameterWithId(const ParameterCatalog& catalog, int id) {
  for (const ParameterInfo& parameter : catalog.All()) {
    if (parameter.id == id) return parameter;
  }
  // A missing ID is a mismatch between map and catalog, not a mistake of the user's, hence a
  // failure rather than a usage error.
  throw ToolError(ExitStatus::failure, "the map names a parameter its block does not describe (ID " +
                                           std::to_string(id) + ")",
                  "use the huewright module that came with this tool");
}

std::string ItemText(const ParameterInfo& list, int value) {
  // A value outside the list is printed as its number, so building an error message cannot itself
  // fail.
  if (value < 0 || static_cast<std::size_t>(value) >= list.listItems.size()) return std::to_string(value);
  return list.listItems[static_cast<std::size_t>(value)];
}

std::string CurrentItemText(IParamBlock2& block, const ParameterInfo& list, TimeValue t) {
  return ItemText(list, block.GetInt(list.id, t));
}

// A sub-map that gives the same colour everywhere is as good as a constant colour.
bool Varies(Texmap* subMap) { return subMap != nullptr && subMap->ClassID() != ConstantTexmap::StandInClassID(); }

}  // namespace

void CheckGradeFitsLut(Texmap& map, IParamBlock2& block, const ParameterCatalog& catalog, TimeValue t) {
  auto* inputs = static_cast<huewright::IGradeInputs*>(map.GetInterface(huewright::kGradeInputsInterfaceId));
  if (inputs == nullptr) {
    throw ToolError(ExitStatus::failure, "the map does not say what its grade reads",
                    "use the huewright module that came with this tool");
  }
  // Ends in "or " because each throw below appends its own remedy.
  const char* const fix = "a LUT holds a grade that depends on the background's colour alone; render the picture "
                          "instead, or ";
  // The alpha channel is left out, since a LUT gives red, green and blue alone.
  for (int channel = 0; channel < 3; ++channel) {
    const huewright::ChannelRead read = inputs->ChannelReadAt(channel, t);
    if (!read.reads) continue;
    const ParameterInfo& source = ParameterWithId(catalog, read.sourceParam);
    if (read.input == huewright::GradeInput::Background) {
      // The background's colour is the LUT's own input and passes; its alpha never reaches a LUT.
      if (!read.alpha) continue;
      const ParameterInfo& operation = ParameterWithId(catalog, read.operationParam);
      throw UsageError("the grade depends on the background's alpha (" + operation.internalName + " is " +
                           CurrentItemText(block, operation, t) + " from " + ItemText(source, read.backgroundSource) +
                           ")",
                       std::string(fix) + "set " + operation.internalName + " to another item");
    }
    // kNoSubMap has to be ruled out before the number is used to fetch a sub-map. An empty slot or
    // a constant colour does not change from pixel to pixel, so the channel passes.
    if (read.subMap == huewright::kNoSubMap || !Varies(map.GetSubTexmap(read.subMap))) continue;
    const std::string input = read.input == huewright::GradeInput::Foreground ? "foreground" : "foreground B";
    const std::string& enabled = ParameterWithId(catalog, read.enabledParam).internalName;
    // Offers two ways out: switch the source to its background item, or turn the input off.
    throw UsageError("the grade depends on the " + input + " image (" + source.internalName + " is " +
                         CurrentItemText(block, source, t) + " and " +
                         ParameterWithId(catalog, read.subMapParam).internalName + " holds an image)",
                     std::string(fix) + "--set " + source.internalName + "=" +
                         ItemText(source, read.backgroundSource) + " or --set " + enabled + "=0");
  }
}
