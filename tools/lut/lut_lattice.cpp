/*
 * Places the lattice points in the domain and lays them out as a picture of input colours. A
 * shaper curve, as a table or an exponent, is inverted to find each axis, so the points are evenly
 * spaced after shaping rather than before. LatticePicture then combines the three axes, red
 * fastest.
 */
#include "tools/lut/lut_lattice.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// The log curve's toe: 2^-8 of the domain lies 8 stops below its top.
constexpr double kShaperToe = 256.0;

}  // namespace

bool HasShaper(const ShaperTables& tables) {
  return std::any_of(tables.begin(), tables.end(), [](const std::vector<float>& table) { return !table.empty(); });
}

std::vector<float> LogShaperTable() {
  std::vector<float> table(kShaperSize);
  // Scales the curve to end at 1. The lowest 1/256 of the domain gets log2(2) / log2(257), about
  // an eighth of the output, so dark colours receive many more lattice points.
  const double scale = 1.0 / std::log2(1.0 + kShaperToe);
  for (int i = 0; i < kShaperSize; ++i) {
    const double fraction = static_cast<double>(i) / (kShaperSize - 1);
    table[static_cast<std::size_t>(i)] = static_cast<float>(std::log2(1.0 + kShaperToe * fraction) * scale);
  }
  // Rounding could leave the last entry just off 1, and the domain's top would then miss the last
  // lattice point.
  table.back() = 1.0f;
  return table;
}

std::vector<float> StraightShaperTable() {
  std::vector<float> table(kShaperSize);
  for (int i = 0; i < kShaperSize; ++i) {
    table[static_cast<std::size_t>(i)] = static_cast<float>(static_cast<double>(i) / (kShaperSize - 1));
  }
  return table;
}

// The exponent wins over the table; with neither, the target itself is the fraction of the domain.
float ShaperInverse(const LatticeSpec& spec, const std::vector<float>& table, double target, float exponent) {
  const double low = static_cast<double>(spec.domainMin);
  const double span = static_cast<double>(spec.domainMax) - low;
  double fraction = target;
  if (exponent > 0.0f) {
    fraction = std::pow(std::clamp(target, 0.0, 1.0), 1.0 / static_cast<double>(exponent));
  } else if (!table.empty()) {
    // Invert the table's straight segments, so a reader's shaper lands on the target itself.
    const auto upper = std::lower_bound(table.begin(), table.end(), static_cast<float>(target));
    // Keeps both j - 1 and j inside the table, which needs two entries or more. For the table 0,
    // 0.6, 1 and target 0.8, j is 2, along is 0.5 and the fraction is (1 + 0.5) / 2 = 0.75.
    const std::size_t j = std::clamp<std::size_t>(static_cast<std::size_t>(upper - table.begin()), 1, table.size() - 1);
    const double y0 = static_cast<double>(table[j - 1]), y1 = static_cast<double>(table[j]);
    // A flat segment has no single inverse; its start is taken, which also avoids dividing by
    // zero.
    const double along = y1 > y0 ? std::clamp((target - y0) / (y1 - y0), 0.0, 1.0) : 0.0;
    fraction = (static_cast<double>(j - 1) + along) / static_cast<double>(table.size() - 1);
  }
  return static_cast<float>(low + span * fraction);
}

// Needs a size of at least 2, as the step divides by size - 1. With 3 points, domain 0..1 and
// exponent 0.5, the axis is 0, 0.25, 1.
std::vector<float> LatticeAxis(const LatticeSpec& spec, const std::vector<float>& table, float exponent) {
  std::vector<float> axis(static_cast<std::size_t>(spec.size));
  for (int i = 0; i < spec.size; ++i) {
    axis[static_cast<std::size_t>(i)] = ShaperInverse(spec, table, static_cast<double>(i) / (spec.size - 1), exponent);
  }
  // The ends are set outright so that rounding cannot move them off the domain's limits.
  axis.front() = spec.domainMin;
  axis.back() = spec.domainMax;
  return axis;
}

LatticeAxes LatticeAxesOf(const LatticeSpec& spec, const ShaperTables& tables, const ShaperExponents& exponents) {
  return {LatticeAxis(spec, tables[0], exponents[0]), LatticeAxis(spec, tables[1], exponents[1]),
          LatticeAxis(spec, tables[2], exponents[2])};
}

RgbaImage LatticePicture(const LatticeAxes& axes) {
  const int size = static_cast<int>(axes[0].size());
  RgbaImage picture;
  picture.width = size;
  // Blue's planes are stacked downwards: point (r, g, b) lies at column r, row b * size + g.
  picture.height = size * size;
  picture.pixels.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
  float* out = picture.pixels.data();
  for (int b = 0; b < size; ++b) {
    for (int g = 0; g < size; ++g) {
      for (int r = 0; r < size; ++r, out += 4) {
        out[0] = axes[0][static_cast<std::size_t>(r)];
        out[1] = axes[1][static_cast<std::size_t>(g)];
        out[2] = axes[2][static_cast<std::size_t>(b)];
        out[3] = 1.0f;
      }
    }
  }
  return picture;
}
