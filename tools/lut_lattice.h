#pragma once
// The RGB lattice a 3D LUT samples: its size, its domain, and the optional log shaper in front of it, with the
// lattice laid out as a picture so the map can shade it as its background.

#include <vector>

#include "tools/rgba_image.h"

constexpr int kMinLatticeSize = 2;
constexpr int kMaxLatticeSize = 129;
// Entries of the 1D shaper table: fine enough that its straight segments follow the log curve closely.
constexpr int kShaperSize = 4096;

struct LatticeSpec {
  int size = 65;
  float domainMin = 0.0f;
  float domainMax = 1.0f;
  bool logShaper = false;
};

// The shaper as a reader applies it: a 1D table over the domain (entry i at the fraction i / (kShaperSize - 1)
// of it) whose values, 0 to 1, index the 3D lattice. Evenly spaced in stops over the top 8 stops of the domain,
// straight below them.
std::vector<float> LogShaperTable();

// The input value of each lattice step along one axis, size entries, ascending: evenly spaced over the domain, or
// with the shaper those that its table (read with straight interpolation) carries to i / (size - 1).
std::vector<float> LatticeAxis(const LatticeSpec& spec);

// Lattice point (r, g, b) with red varying fastest, as pixel (r, g + size * b) of a size × size² picture, alpha 1.
RgbaImage LatticePicture(const std::vector<float>& axis);
