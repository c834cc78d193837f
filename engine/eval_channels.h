#pragma once

#include "engine/color.h"
#include "engine/prepared_grade.h"
#include "engine/shading_params.h"

// The colour engine's entry: one output colour from three resolved input colours and the settings. Re-entrant;
// reads only its arguments and writes nothing else.

namespace huewright {

// The shading path: the grade prepared once per update.
AColor EvalChannels(const AColor& background, const AColor& foreground, const AColor& foregroundB,
                    const PreparedGrade& grade);

// The same from the record alone, preparing the grade for this one call.
AColor EvalChannels(const AColor& background, const AColor& foreground, const AColor& foregroundB,
                    const ShadingParams& params);

// The lightness that picks the tonal ranges for these inputs: that of the working colour after the channel and
// global stages, before the levels, exactly as EvalChannels measures it.
float RangeLightness(const AColor& background, const AColor& foreground, const AColor& foregroundB,
                     const PreparedGrade& grade);

// The working colour after the channel, global and levels stages (before the range stages), exactly as
// EvalChannels forms it.
AColor ChannelAndLevelStages(const AColor& background, const AColor& foreground, const AColor& foregroundB,
                             const PreparedGrade& grade);

}  // namespace huewright
