#pragma once
// What a written LUT holds: the file applied as a reader applies it, against the map itself, over a check set of
// the lattice cells' centres and random colours over the domain.

#include <cstddef>
#include <vector>

#include "tools/lut/lut_reader_model.h"

struct LutErrorFigures {
  double mean = 0.0;
  double p999 = 0.0;  // the 99.9th percentile
  double max = 0.0;
};

struct LutCheck {
  std::size_t colors = 0;
  LutErrorFigures codes;     // differences of red, green and blue in 8-bit codes (255 a unit)
  LutErrorFigures relative;  // the same divided by the map's value where it exceeds 1
};

// The centre of every lattice cell (where interpolation strays furthest from the lattice points), through the
// shaper tables' inverse, then `randomCount` colours drawn evenly over the domain with a fixed seed.
std::vector<float> CheckColors(const SampledLut& lut, std::size_t randomCount);

// `colours` and `expected` three floats a colour: the inputs and the map's colours for them.
LutCheck CompareWithMap(const SampledLut& lut, LutInterpolation interpolation, const std::vector<float>& colors,
                        const std::vector<float>& expected);
