#pragma once
// The map's colours for a list of input colours: the colours become the map's background picture (through the
// conversion into the grading space), the map shades it on all threads as it shades any picture, and its colours
// go through the conversion into the output space.

#include <vector>

#include "sdk/max_types.h"
#include "tools/images/image_library.h"

class Texmap;

struct SampledColors {
  std::vector<float> rgb;  // three floats a colour
  bool alphaChanged = false;
  double seconds = 0.0;
  int threads = 0;
};

struct GradeSampler {
  Texmap& map;
  TimeValue time;
  int threads;
  const RgbaConversion& toGrading;  // empty: none
  const RgbaConversion& toOutput;

  // Installs a background picture of `rgb` (three floats a colour) and shades it. Throws ToolError (failure)
  // naming the input colour when the grade gives a value a LUT cannot hold (infinite or not a number).
  SampledColors Shade(const std::vector<float>& rgb) const;
};
