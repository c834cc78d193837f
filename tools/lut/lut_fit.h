#pragma once
// Lattice values fitted to the map: where the grade bends inside a lattice cell (a hue crossing a sector, a
// saturation or a tint weight turning), exact values at the points leave the interpolation off by most of the
// bend mid-cell. A least-squares fit over colours throughout every cell, drawn towards the exact values, shares
// that error out and roughly halves the worst of it.

#include <cstddef>
#include <vector>

#include "tools/lut/lut_reader_model.h"

// Colours spread through every lattice cell (`perCell` each, a fixed seed, none of the check set's).
std::vector<float> FitColors(const SampledLut& lut, std::size_t perCell);

// Replaces lut.rgb (the map's exact values at the points) by the values that bring the reader's interpolation
// closest to `expected` (the map's colours for `colours`, three floats each) in the least-squares sense.
void FitLattice(SampledLut& lut, LutInterpolation interpolation, const std::vector<float>& colors,
                const std::vector<float>& expected, int threads);
