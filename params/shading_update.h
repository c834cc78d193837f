#pragma once
// Copies the block's values at one time into the plain record that shading reads, so that render threads
// never touch the block.

#include "engine/shading_params.h"
#include "sdk/max_types.h"

class IParamBlock2;

namespace huewright {

// Reads every value parameter of the map's block at t into `settings` (colours clamped to [0, 1]) and
// narrows `validity` to the span over which those values stay as read. The operation and source indices are
// read without an interval: they cannot be animated.
void ReadShadingParams(IParamBlock2& block, TimeValue t, ShadingParams& settings, Interval& validity);

}  // namespace huewright
