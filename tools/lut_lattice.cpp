/*
 * Works out where a 3D LUT samples its input. The log shaper's table is computed from a curve, the
 * axis is found by reading that table backwards, and the picture spreads one axis over red, green
 * and blue. Axis and table must agree, because the reader of the LUT applies the same table
 * forwards.
 */
#include "tools/lut_lattice.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// The log curve's toe: 2^-8 of the domain lies 8 stops below its top.
constexpr double kShaperToe = 256.0;

}  // namespace

std::vector<float> LogShaperTable() {
  std::vector<float> table(kShaperSize);
  // Scales the curve to end at 1: log2(257) is about 8.006, so half the domain gives log2(129) /
  // log2(257), about 0.876.
  const double scale = 1.0 / std::log2(1.0 + kShaperToe);
  for (int i = 0; i < kShaperSize; ++i) {
    const double fraction = static_cast<double>(i) / (kShaperSize - 1);
    table[static_cast<std::size_t>(i)] = static_cast<float>(std::log2(1.0 + kShaperToe * fraction) * scale);
  }
  // Rounding must not leave the end below 1: LatticeAxis searches for 1.0 and would run past the
  // table.
  table.back() = 1.0f;
  return table;
}

std::vector<float> LatticeAxis(const LatticeSpec& spec) {
  const double low = spec.domainMin;
  const double span = static_cast<double>(spec.domainMax) - low;
  std::vector<float> axis(static_cast<std::size_t>(spec.size));
  const std::vector<float> shaper = spec.logShaper ? LogShaperTable() : std::vector<float>{};
  for (int i = 0; i < spec.size; ++i) {
    // spec.size must be at least 2, or this divides by zero.
    const double target = static_cast<double>(i) / (spec.size - 1);
    double fraction = target;
    if (spec.logShaper) {
      // Invert the table's straight segments, so a reader's shaper lands on the lattice step itself.
      const auto upper = std::lower_bound(shaper.begin(), shaper.end(), static_cast<float>(target));
      // Target 0 finds entry 0, which has no entry before it, so the first segment is used.
      const std::size_t j = static_cast<std::size_t>(std::max<std::ptrdiff_t>(1, upper - shaper.begin()));
      const double y0 = shaper[j - 1], y1 = shaper[j];
      const double along = y1 > y0 ? (target - y0) / (y1 - y0) : 0.0;
      // With 65 steps, step 32 has target 0.5 and comes out at about 0.0587 of the domain.
      fraction = (static_cast<double>(j - 1) + along) / (kShaperSize - 1);
    }
    axis[static_cast<std::size_t>(i)] = static_cast<float>(low + span * fraction);
  }
  axis.front() = spec.domainMin;
  axis.back() = spec.domainMax;
  return axis;
}

RgbaImage LatticePicture(const std::vector<float>& axis) {
  const int size = static_cast<int>(axis.size());
  RgbaImage picture;
  picture.width = size;
  picture.height = size * size;
  picture.pixels.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
  float* out = picture.pixels.data();
  for (int b = 0; b < size; ++b) {
    for (int g = 0; g < size; ++g) {
      for (int r = 0; r < size; ++r, out += 4) {
        out[0] = axis[static_cast<std::size_t>(r)];
        out[1] = axis[static_cast<std::size_t>(g)];
        out[2] = axis[static_cast<std::size_t>(b)];
        out[3] = 1.0f;
      }
    }
  }
  return picture;
}
