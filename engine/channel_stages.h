#pragma once

#include "engine/color.h"
#include "engine/shading_params.h"

// The three stages that carry out the per-channel operations and sources at their points of the pipeline.

namespace huewright {

// Operations 0-7; the background's channel stands in for operations 0 and 8-11.
AColor SelectChannels(const AColor& background, const AColor& foreground, const AColor& foregroundB,
                      const ShadingParams& params);

// Operations 8-11: the hue, lightness, value or saturation of the channel's source, after the global operation.
void OverrideComponents(AColor& workColor, const AColor& background, const AColor& foreground,
                        const AColor& foregroundB, const ShadingParams& params);

// Operation 0: the background's channel, whatever happened to it before.
void RestorePassThrough(AColor& workColor, const AColor& background, const ShadingParams& params);

// True for the settings under which the channel stages and the global operation give back the background
// unchanged: red, green and blue from the background's own channels, alpha passed through, "Copy (Replace)".
bool ChannelsPassBackground(const ShadingParams& params);

}  // namespace huewright
