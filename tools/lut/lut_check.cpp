/*
 * Measures how far a sampled LUT strays from the colours it should give. CheckColors picks the
 * test inputs, the caller supplies the expected output for them, and CompareWithMap applies the
 * LUT to the same inputs and reduces the differences to a mean, a 99.9th percentile and a maximum.
 * Inputs and expected values must be in the same order, three floats a colour.
 */
#include "tools/lut/lut_check.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

LutErrorFigures Figures(std::vector<double>& differences) {
  LutErrorFigures figures;
  if (differences.empty()) return figures;
  double sum = 0.0;
  for (const double difference : differences) sum += difference;
  figures.mean = sum / static_cast<double>(differences.size());
  // Nearest rank, counted from zero: 2500 differences give ceil(2497.5) - 1 = 2497, which leaves
  // two values after it.
  const std::size_t rank =
      static_cast<std::size_t>(std::ceil(0.999 * static_cast<double>(differences.size()))) - 1;
  std::nth_element(differences.begin(), differences.begin() + static_cast<std::ptrdiff_t>(rank), differences.end());
  figures.p999 = differences[rank];
  // nth_element has left nothing larger before rank, so the search can start there.
  figures.max = *std::max_element(differences.begin() + static_cast<std::ptrdiff_t>(rank), differences.end());
  return figures;
}

}  // namespace

std::vector<float> CheckColors(const SampledLut& lut, std::size_t randomCount) {
  const LatticeSpec& spec = lut.spec;
  const int cells = spec.size - 1;
  LatticeAxes centres;
  for (std::size_t c = 0; c < 3; ++c) {
    for (int i = 0; i < cells; ++i) {
      // Half steps fall midway between lattice points, where the LUT must interpolate on all three
      // axes. With size 33 the first is 0.5 / 32 = 0.015625, before the shaper is undone.
      centres[c].push_back(ShaperInverse(spec, lut.shaper[c], (i + 0.5) / cells, lut.exponents[c]));
    }
  }
  std::vector<float> colors;
  colors.reserve((static_cast<std::size_t>(cells) * cells * cells + randomCount) * 3);
  for (int b = 0; b < cells; ++b) {
    for (int g = 0; g < cells; ++g) {
      for (int r = 0; r < cells; ++r) {
        colors.insert(colors.end(), {centres[0][static_cast<std::size_t>(r)], centres[1][static_cast<std::size_t>(g)],
                                       centres[2][static_cast<std::size_t>(b)]});
      }
    }
  }
  // The fixed seed repeats the same colours on every run.
  std::mt19937 random(20261219u);
  // Drawn as doubles from the generator's raw output: the standard distributions differ between libraries.
  const double low = static_cast<double>(spec.domainMin);
  const double span = static_cast<double>(spec.domainMax) - low;
  for (std::size_t i = 0; i < randomCount * 3; ++i) {
    const double unit = static_cast<double>(random()) / 4294967296.0;
    colors.push_back(static_cast<float>(low + span * unit));
  }
  return colors;
}

LutCheck CompareWithMap(const SampledLut& lut, LutInterpolation interpolation, const std::vector<float>& colors,
                        const std::vector<float>& expected) {
  std::vector<float> applied(colors.size());
  ApplyLutAsReader(lut, interpolation, colors.data(), applied.data(), colors.size() / 3);
  std::vector<double> codes(applied.size()), relative(applied.size());
  for (std::size_t i = 0; i < applied.size(); ++i) {
    const double difference = std::fabs(static_cast<double>(applied[i]) - static_cast<double>(expected[i]));
    codes[i] = difference * 255.0;
    // The divisor never drops below 1, so dark colours keep their plain code difference; 4.0
    // expected and 4.5 applied gives 127.5 codes but 31.875 relative.
    relative[i] = codes[i] / std::max(1.0, std::fabs(static_cast<double>(expected[i])));
  }
  LutCheck check;
  check.colors = colors.size() / 3;
  check.codes = Figures(codes);
  check.relative = Figures(relative);
  return check;
}
