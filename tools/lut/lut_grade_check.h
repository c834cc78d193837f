#pragma once
// Whether a 3D LUT can hold the map's grade: only when the red, green and blue it gives depend on the background's
// colour alone.

#include "sdk/max_types.h"

class Texmap;
class IParamBlock2;
class ParameterCatalog;

// Throws ToolError (usage) naming the channel and input that make the grade depend on more than the background's
// colour: a foreground sub-map that a red, green or blue channel reads, or the background's alpha read into one.
// Which inputs the channels read the map says itself; the catalog names the parameters it points at.
void CheckGradeFitsLut(Texmap& map, IParamBlock2& block, const ParameterCatalog& catalog, TimeValue t);
