#pragma once
// The description of the map's parameter block: the 50 parameters in the order the block holds them.

#include <vector>

#include "sdk/param_block.h"

namespace huewright {

inline constexpr const char* kPrismelBlockInternalName = "parameters";
inline constexpr int kPrismelBlockFlags = P_AUTO_CONSTRUCT | P_AUTO_UI;

// The parameters in block order; `accessor` is attached to the operation, source, tint, hue/saturation,
// levels and range parameters.
std::vector<ParamDef> PrismelParamDefs(PBAccessor* accessor);

}  // namespace huewright
