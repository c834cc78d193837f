/*
 * Models how a LUT reader turns an input colour into an output colour. Each channel value becomes
 * a coordinate on its lattice axis, the three coordinates pick a cell and the weights of its
 * corners, and the result is the weighted sum of the colours stored there. The weights are worked
 * out apart from the sum, so a caller can also use them alone. The lattice needs at least two
 * points a side.
 */
#include "tools/lut/lut_reader_model.h"

#include <algorithm>
#include <cmath>

namespace {

// Lattice coordinate (0 to size - 1) of one input value, here where the reader's weights inline it.
double Coordinate(const SampledLut& lut, std::size_t channel, float value) {
  const std::vector<float>& table = lut.shaper[channel];
  const float exponent = lut.exponents[channel];
  const LatticeSpec& spec = lut.spec;
  const double span = static_cast<double>(spec.domainMax) - static_cast<double>(spec.domainMin);
  // NaN is taken as the low end of the domain, since clamp would let it through to the index cast
  // below. Over a domain of 0 to 4, the value 1 gives 0.25.
  double fraction = std::isnan(value) ? 0.0 : (static_cast<double>(value) - static_cast<double>(spec.domainMin)) / span;
  fraction = std::clamp(fraction, 0.0, 1.0);
  if (exponent > 0.0f) {
    // As a reader computes it: in single precision.
    fraction = static_cast<double>(std::pow(static_cast<float>(fraction), exponent));
  } else if (!table.empty()) {
    const double at = fraction * static_cast<double>(table.size() - 1);
    // The top of the domain belongs to the last segment: there `below` is the last entry but one
    // and `along` is 1, so below + 1 stays inside the table.
    const std::size_t below = std::min(static_cast<std::size_t>(at), table.size() - 2);
    const double along = at - static_cast<double>(below);
    fraction = static_cast<double>(table[below]) +
               (static_cast<double>(table[below + 1]) - static_cast<double>(table[below])) * along;
    fraction = std::clamp(fraction, 0.0, 1.0);
  }
  return fraction * (lut.spec.size - 1);
}

}  // namespace

double LatticeCoordinate(const SampledLut& lut, std::size_t channel, float value) { return Coordinate(lut, channel, value); }

const char* InterpolationName(LutInterpolation interpolation) {
  return interpolation == LutInterpolation::tetrahedral ? "tetrahedral" : "trilinear";
}

ReaderWeights ReaderWeightsFor(const SampledLut& lut, LutInterpolation interpolation, const float* rgb) {
  const std::size_t size = static_cast<std::size_t>(lut.spec.size);
  const auto index = [&](const std::size_t* at) { return (at[2] * size + at[1]) * size + at[0]; };
  std::size_t low[3];
  double t[3];
  for (std::size_t c = 0; c < 3; ++c) {
    const double at = Coordinate(lut, c, rgb[c]);
    // The highest coordinate uses the last cell, as in the table: with size 33, coordinate 32
    // gives low 31 and t 1, so low + 1 is still a lattice point.
    low[c] = std::min(static_cast<std::size_t>(at), size - 2);
    t[c] = at - static_cast<double>(low[c]);
  }
  ReaderWeights weights;
  if (interpolation == LutInterpolation::trilinear) {
    weights.count = 8;
    for (std::size_t corner = 0; corner < 8; ++corner) {
      // The bits of `corner` say which axes step up, red in the lowest: corner 5 is up in red and
      // blue, low in green.
      const std::size_t step[3] = {corner & 1, (corner >> 1) & 1, (corner >> 2) & 1};
      const std::size_t at[3] = {low[0] + step[0], low[1] + step[1], low[2] + step[2]};
      weights.node[corner] = index(at);
      weights.weight[corner] = (step[0] ? t[0] : 1.0 - t[0]) * (step[1] ? t[1] : 1.0 - t[1]) * (step[2] ? t[2] : 1.0 - t[2]);
    }
    return weights;
  }
  // The cube's diagonal splits it into six tetrahedra; walk from the low corner along the axes in the order of
  // their fractions, largest first.
  std::size_t order[3] = {0, 1, 2};
  std::sort(order, order + 3, [&](std::size_t a, std::size_t b) { return t[a] > t[b]; });
  std::size_t at[3] = {low[0], low[1], low[2]};
  weights.count = 4;
  weights.node[0] = index(at);
  // Each weight is the drop from one sorted fraction to the next. Fractions 0.5, 0.2, 0.7 walk
  // blue, red, green with weights 0.3, 0.2, 0.3, 0.2, which sum to 1. Equal fractions may sort
  // either way, as the point between them gets weight 0.
  weights.weight[0] = 1.0 - t[order[0]];
  for (std::size_t step = 0; step < 3; ++step) {
    at[order[step]] += 1;
    weights.node[step + 1] = index(at);
    weights.weight[step + 1] = t[order[step]] - (step < 2 ? t[order[step + 1]] : 0.0);
  }
  return weights;
}

void ApplyLutAsReader(const SampledLut& lut, LutInterpolation interpolation, const float* rgbIn, float* rgbOut,
                      std::size_t count) {
  for (std::size_t p = 0; p < count; ++p) {
    const ReaderWeights weights = ReaderWeightsFor(lut, interpolation, rgbIn + p * 3);
    // Summed in a local, so output is written only after the pixel's input has been read; that
    // lets both buffers be the same.
    double result[3] = {0.0, 0.0, 0.0};
    for (int k = 0; k < weights.count; ++k) {
      const float* value = lut.rgb.data() + weights.node[k] * 3;
      for (std::size_t c = 0; c < 3; ++c) result[c] += weights.weight[k] * static_cast<double>(value[c]);
    }
    for (std::size_t c = 0; c < 3; ++c) rgbOut[p * 3 + c] = static_cast<float>(result[c]);
  }
}
