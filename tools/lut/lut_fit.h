#pragma once
// Lattice values fitted to the map: where the grade bends inside a lattice cell (a hue crossing a sector, a
// saturation or a tint weight turning), exact values at the points leave the interpolation off by most of the
// bend mid-cell. A least-squares fit over colours throughout every cell, drawn towards the exact values, shares
// that error out and roughly halves the worst of it.

#include <cstddef>
#include <vector>

#include "tools/lut/lut_reader_model.h"

// How a fit is made. A coarse lattice has far fewer cells than a fine one, so it can afford many more colours a
// cell at the same cost, and it needs them: its cells are wide enough that the grade bends several times inside
// one, and its worst colours are then better held by weighting up only misses of a whole code.
struct FitSettings {
  std::size_t colorsPerCell = 32;
  double reweightFromCodes = 0.5;  // a colour missed by this much counts twice as much in the next round
};
FitSettings FitSettingsFor(int latticeSize);

// Colours spread through every lattice cell (`perCell` each, a fixed seed, none of the check set's), the same on
// any number of threads.
std::vector<float> FitColors(const SampledLut& lut, std::size_t perCell, int threads);

// Replaces lut.rgb (the map's exact values at the points) by the values that bring the reader's interpolation
// closest to `expected` (the map's colours for `colours`, three floats each) in the least-squares sense, the
// colours it misses most weighted up as `settings` says.
void FitLattice(SampledLut& lut, LutInterpolation interpolation, const std::vector<float>& colors,
                const std::vector<float>& expected, int threads, const FitSettings& settings);
