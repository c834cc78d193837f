#pragma once
// The RGB lattice a 3D LUT samples: its size and domain, the 1D shaper tables in front of it, and the lattice
// laid out as a picture so the map can shade it as its background.

#include <array>
#include <string>
#include <vector>

#include "tools/images/rgba_image.h"

constexpr int kMinLatticeSize = 2;
constexpr int kMaxLatticeSize = 129;
// Entries of a 1D shaper table: a multiple of 255 steps, so every 8-bit code of the 0..1 domain falls on an
// entry, and fine enough that the straight segments between entries follow a curve closely.
constexpr int kShaperSize = 255 * 16 + 1;

struct LatticeSpec {
  int size = 65;
  float domainMin = 0.0f;
  float domainMax = 1.0f;
};

// A 1D stage per input channel as a reader applies it: entry i at the fraction i / (kShaperSize - 1) of the
// domain, values ascending from 0 to 1 that index the 3D lattice. An empty table is no shaper for that channel.
using ShaperTables = std::array<std::vector<float>, 3>;
// A channel's 1D stage as one power instead of its table: the value's fraction of the domain raised to the
// exponent (the table then holds that power sampled). 0: the table is read.
using ShaperExponents = std::array<float, 3>;

bool HasShaper(const ShaperTables& tables);

// Evenly spaced in stops over the top 8 stops of the domain, straight below them.
std::vector<float> LogShaperTable();

// The straight table: the lattice evenly spaced over the domain.
std::vector<float> StraightShaperTable();

// The input value of each lattice step along one axis, size entries, ascending: evenly spaced over the domain
// without a table, or those that the table (read with straight interpolation) carries to i / (size - 1).
std::vector<float> LatticeAxis(const LatticeSpec& spec, const std::vector<float>& table, float exponent = 0.0f);
// The input value that the table (or the power, when `exponent` is not 0) carries to `target` (0 to 1).
float ShaperInverse(const LatticeSpec& spec, const std::vector<float>& table, double target, float exponent = 0.0f);

using LatticeAxes = std::array<std::vector<float>, 3>;
LatticeAxes LatticeAxesOf(const LatticeSpec& spec, const ShaperTables& tables, const ShaperExponents& exponents = {});

// Lattice point (r, g, b) with red varying fastest, as pixel (r, g + size * b) of a size × size² picture, alpha 1.
RgbaImage LatticePicture(const LatticeAxes& axes);

// A sampled grade: the shaper tables, and the map's colours at the lattice points.
struct SampledLut {
  LatticeSpec spec;
  ShaperTables shaper;
  ShaperExponents exponents = {};  // set only for a file that writes the powers themselves (CLF)
  // size³ × 3 floats: the map's red, green and blue at each lattice point, red varying fastest, then green.
  std::vector<float> rgb;
  std::string title;
  std::vector<std::string> notes;  // what made it, one line each
};
