#pragma once
// A LUT applied the way a reader applies our files: each value clamped to the domain, through its channel's 1D
// table with straight interpolation between entries, then through the lattice with trilinear or tetrahedral
// interpolation. The tool checks what it wrote with it.

#include <cstddef>

#include "tools/lut/lut_lattice.h"

enum class LutInterpolation { trilinear, tetrahedral };

const char* InterpolationName(LutInterpolation interpolation);

// The lattice points a reader blends for one input colour, and their weights (which sum to 1).
struct ReaderWeights {
  int count = 0;
  std::size_t node[8] = {};  // index of the point, red varying fastest
  double weight[8] = {};
};
// Where one channel's input value lands on the lattice's axis, 0 to size - 1: clamped to the domain, then
// through the channel's shaper.
double LatticeCoordinate(const SampledLut& lut, std::size_t channel, float value);

ReaderWeights ReaderWeightsFor(const SampledLut& lut, LutInterpolation interpolation, const float* rgb);

// `count` RGB triples from `rgbIn` to `rgbOut` (which may be the same).
void ApplyLutAsReader(const SampledLut& lut, LutInterpolation interpolation, const float* rgbIn, float* rgbOut,
                      std::size_t count);
