#pragma once
// The 1D stages a LUT can put before its lattice: none, a log curve for wide domains, or the grade's own
// per-channel first stages (the curves the map offers through its channel-curves interface), sampled exactly.

#include <string>
#include <vector>

#include "tools/images/image_library.h"
#include "tools/lut/lut_lattice.h"

class Texmap;

struct ShaperCandidate {
  std::string name;  // "none", "log", "curve"
  ShaperTables tables;
  std::vector<std::string> notes;  // what the curve shaper leaves to the lattice, one line each
  // Every channel's table as one power of the value's fraction of the domain, where each is exactly one (a
  // straight table is the power 1); all 0 otherwise. A file that can state a power (CLF) writes these instead.
  ShaperExponents exponents = {};
};

ShaperCandidate NoShaper();
ShaperCandidate LogShaper();

// The grade's per-channel curves over the domain, each normalised to run from 0 to 1, for the background
// channels one of the map's output channels reads alone. A channel whose curve is flat somewhere or turns back
// (clamps, thresholds), that no output channel reads alone, or whose colour conversion into the grading space
// mixes the channels keeps an even lattice, with a note. Nothing when the map offers no curves or every channel
// is left to the lattice. The map must be updated with an image as its background.
std::vector<ShaperCandidate> CurveShapers(Texmap& map, const LatticeSpec& spec, const RgbaConversion& toGrading);
