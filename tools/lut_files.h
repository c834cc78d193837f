#pragma once
// A sampled grade as LUT file text: the .cube form that OpenColorIO, compositors and editing suites read, and
// the Academy's Common LUT Format (CLF, XML).

#include <string>
#include <vector>

#include "tools/lut_lattice.h"

struct SampledLut {
  LatticeSpec spec;
  // size³ × 3 floats: the map's red, green and blue at each lattice point, red varying fastest, then green.
  std::vector<float> rgb;
  std::string title;
  std::vector<std::string> notes;  // what made it, one line each
};

enum class LutFormat { cube, clf };

// Without a shaper the common form (LUT_3D_SIZE, DOMAIN_MIN, DOMAIN_MAX); with one the form that carries a 1D
// shaper before the 3D table in the same file (LUT_1D_SIZE, LUT_1D_INPUT_RANGE, LUT_3D_INPUT_RANGE).
std::string CubeText(const SampledLut& lut);
// A process list of a Range (the domain onto 0..1), the shaper as a LUT1D when there is one, and the LUT3D.
std::string ClfText(const SampledLut& lut);
