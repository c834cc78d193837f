#include "tools/lut/lut_grade_check.h"

#include <string>

#include "sdk/param_block.h"
#include "sdk/stand_in_texmaps.h"
#include "tools/grade/parameter_catalog.h"
#include "tools/common/tool_error.h"

namespace {

// The channel operations that read their source (the others pass the background's channel or give a constant).
bool OperationReadsSource(int operation) { return (operation >= 1 && operation <= 4) || (operation >= 8 && operation <= 11); }
constexpr int kAlphaOperation = 4;
constexpr int kBackgroundSource = 0;

int IntValue(IParamBlock2& block, const ParameterCatalog& catalog, const std::string& name, TimeValue t) {
  return block.GetInt(catalog.FindOrExplain(name).id, t);
}

// A sub-map that gives the same colour everywhere is as good as a constant colour.
bool Varies(Texmap* subMap) { return subMap != nullptr && subMap->ClassID() != ConstantTexmap::StandInClassID(); }

}  // namespace

void CheckGradeFitsLut(Texmap& map, IParamBlock2& block, const ParameterCatalog& catalog, TimeValue t) {
  const char* const fix = "a LUT holds a grade that depends on the background's colour alone; render the picture "
                          "instead, or ";
  for (const std::string channel : {"red", "green", "blue"}) {
    const int operation = IntValue(block, catalog, channel + "Operation", t);
    if (!OperationReadsSource(operation)) continue;
    const int source = IntValue(block, catalog, channel + "Source", t);
    if (source == kBackgroundSource) {
      if (operation == kAlphaOperation) {
        throw UsageError("the grade depends on the background's alpha (" + channel + "Operation is Alpha from BG)",
                         std::string(fix) + "set " + channel + "Operation to another item");
      }
      continue;
    }
    const int slot = source;  // FG is sub-map 1, FG (B) sub-map 2
    const std::string enable = "map" + std::to_string(slot + 1) + "Enabled";
    if (IntValue(block, catalog, enable, t) != 0 && Varies(map.GetSubTexmap(slot))) {
      const std::string input = slot == 1 ? "foreground" : "foreground B";
      throw UsageError("the grade depends on the " + input + " image (" + channel + "Source is " +
                           (slot == 1 ? "FG" : "FG (B)") + " and map" + std::to_string(slot + 1) + " holds an image)",
                       std::string(fix) + "--set " + channel + "Source=BG or --set " + enable + "=0");
    }
  }
}
