#include "tools/lut/lut_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>

#include "tools/common/shading_pool.h"

namespace {

// How strongly each point is held at its exact value, against the samples around it (each cell holds several,
// so a point gathers weights of order 1).
constexpr double kHoldAtExact = 0.005;
constexpr int kIterations = 200;
constexpr int kRounds = 2;
constexpr double kMostWeight = 1000.0;
// The colours of a 65-point fit, the finest fitted: 32 a cell over its 64³ cells. A coarser lattice gets as many
// in all, up to 256 a cell, which a 33-point lattice takes.
constexpr double kFitColors = 32.0 * 64.0 * 64.0 * 64.0;
constexpr std::size_t kMostColorsPerCell = 256;
// Up to this many cells a side, a lattice's cells are coarse (the grade bends several times in one).
constexpr int kCoarseCells = 32;

// Runs work(first, last) over `count` items cut into one block a thread.
template <typename Work>
void InBlocks(std::size_t count, int threads, const Work& work) {
  const std::size_t workers = static_cast<std::size_t>(std::max(1, threads));
  const std::size_t chunk = (count + workers - 1) / workers;
  ShadingPool::Shared().Run(static_cast<int>(workers), [&](int worker) {
    const std::size_t first = std::min(count, static_cast<std::size_t>(worker) * chunk);
    work(first, std::min(count, first + chunk));
  });
}

// The normal equations' matrix: a point meets only the 27 points of its neighbourhood in any cell.
struct NeighbourMatrix {
  std::size_t size = 0;  // points a side
  std::vector<double> coefficients;  // 27 per point: offset (dr + 1) + 3 (dg + 1) + 9 (db + 1)

  std::ptrdiff_t Offset(int slot) const {
    const std::ptrdiff_t side = static_cast<std::ptrdiff_t>(size);
    return (slot % 3 - 1) + ((slot / 3) % 3 - 1) * side + (slot / 9 - 1) * side * side;
  }
  // A point's coordinates folded as r + 3 g + 9 b: two neighbours' codes differ by the slot's offset from the
  // centre slot 13. The linear indices' difference alone is ambiguous on a lattice of two points a side, where a
  // step of +1 on one axis and -1 on the next give the same difference.
  std::ptrdiff_t Code(std::size_t point) const {
    const std::size_t r = point % size, g = (point / size) % size, b = point / (size * size);
    return static_cast<std::ptrdiff_t>(r + 3 * g + 9 * b);
  }
  void Multiply(const std::vector<double>& x, std::vector<double>& out, int threads) const {
    const std::size_t points = x.size() / 3;
    const auto rows = [&](std::size_t first, std::size_t last) {
      for (std::size_t p = first; p < last; ++p) {
        const double* row = coefficients.data() + p * 27;
        double sum[3] = {0.0, 0.0, 0.0};
        for (int slot = 0; slot < 27; ++slot) {
          if (row[slot] == 0.0) continue;
          const std::size_t q = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(p) + Offset(slot));
          for (std::size_t c = 0; c < 3; ++c) sum[c] += row[slot] * x[q * 3 + c];
        }
        for (std::size_t c = 0; c < 3; ++c) out[p * 3 + c] = sum[c];
      }
    };
    InBlocks(points, threads, rows);
  }
};

double Dot(const std::vector<double>& a, const std::vector<double>& b) {
  double sum = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
  return sum;
}

}  // namespace

FitSettings FitSettingsFor(int latticeSize) {
  const double cells = std::max(1, latticeSize - 1);
  const double perCell = std::floor(kFitColors / (cells * cells * cells));
  FitSettings settings;
  settings.colorsPerCell = static_cast<std::size_t>(std::clamp(perCell, 32.0, static_cast<double>(kMostColorsPerCell)));
  settings.reweightFromCodes = latticeSize - 1 <= kCoarseCells ? 1.0 : 0.5;
  return settings;
}

std::vector<float> FitColors(const SampledLut& lut, std::size_t perCell, int threads) {
  const LatticeSpec& spec = lut.spec;
  const int cells = spec.size - 1;
  // The shaper's inverse on a fine grid of targets: the colours need only be spread, not placed exactly.
  constexpr std::size_t kInverseSteps = 1 << 16;
  std::array<std::vector<float>, 3> inverse;
  for (std::size_t c = 0; c < 3; ++c) {
    inverse[c].resize(kInverseSteps + 1);
    for (std::size_t m = 0; m <= kInverseSteps; ++m) {
      inverse[c][m] = ShaperInverse(spec, lut.shaper[c], static_cast<double>(m) / kInverseSteps, lut.exponents[c]);
    }
  }
  const auto inverseAt = [&](std::size_t c, double target) {
    const double at = std::clamp(target, 0.0, 1.0) * kInverseSteps;
    const std::size_t below = std::min(static_cast<std::size_t>(at), kInverseSteps - 1);
    const double along = at - static_cast<double>(below);
    return static_cast<float>(static_cast<double>(inverse[c][below]) * (1.0 - along) +
                              static_cast<double>(inverse[c][below + 1]) * along);
  };
  // One stream of random numbers, each cell taking the same share of it: a block of cells skips the shares of the
  // cells before it, so the colours are the same on any number of threads.
  const std::size_t cellCount = static_cast<std::size_t>(cells) * static_cast<std::size_t>(cells) * static_cast<std::size_t>(cells);
  const std::size_t perCellValues = perCell * 3;
  std::vector<float> colors(cellCount * perCellValues);
  InBlocks(cellCount, threads, [&](std::size_t firstCell, std::size_t lastCell) {
    std::mt19937 random(7211u);
    random.discard(static_cast<unsigned long long>(firstCell) * perCellValues);
    for (std::size_t n = firstCell; n < lastCell; ++n) {
      const std::size_t side = static_cast<std::size_t>(cells);
      const int cell[3] = {static_cast<int>(n % side), static_cast<int>((n / side) % side), static_cast<int>(n / (side * side))};
      float* out = colors.data() + n * perCellValues;
      for (std::size_t k = 0; k < perCell; ++k) {
        for (std::size_t c = 0; c < 3; ++c) {
          double unit = static_cast<double>(random()) / 4294967296.0;
          // Readers clamp everything beyond the domain onto its faces, and pictures hold many such colours
          // (black, clipped highlights, pure primaries): half of a face cell's colours lie on the face.
          if (k % 2 == 0 && cell[c] == 0) unit = 0.0;
          if (k % 2 == 0 && cell[c] == cells - 1) unit = 1.0;
          *out++ = inverseAt(c, (cell[c] + unit) / cells);
        }
      }
    }
  });
  return colors;
}

namespace {

// One weighted least-squares solve by conjugate gradients, from the values in `x`.
void SolveWeighted(const SampledLut& lut, LutInterpolation interpolation, const std::vector<float>& colors,
                   const std::vector<double>& sampleWeights,
                   const std::vector<float>& expected, const std::vector<double>& exact, std::vector<double>& x,
                   int threads) {
  const std::size_t points = exact.size() / 3;
  NeighbourMatrix matrix;
  matrix.size = static_cast<std::size_t>(lut.spec.size);
  matrix.coefficients.assign(points * 27, 0.0);
  std::vector<double> rhs(points * 3, 0.0);
  for (std::size_t p = 0; p < points; ++p) {
    matrix.coefficients[p * 27 + 13] = kHoldAtExact;
    for (std::size_t c = 0; c < 3; ++c) rhs[p * 3 + c] = kHoldAtExact * exact[p * 3 + c];
  }
  // Each thread sums the rows of its own planes of blue, visiting the samples in their order, so every row is
  // summed in the same order on any number of threads. A sample touches the two planes of its cell.
  const std::size_t count = sampleWeights.size(), side = matrix.size, planePoints = side * side;
  std::vector<std::uint16_t> lowPlane(count);
  InBlocks(count, threads, [&](std::size_t first, std::size_t last) {
    for (std::size_t s = first; s < last; ++s) {
      const double at = LatticeCoordinate(lut, 2, colors[s * 3 + 2]);
      lowPlane[s] = static_cast<std::uint16_t>(std::min(static_cast<std::size_t>(at), side - 2));
    }
  });
  InBlocks(side, threads, [&](std::size_t firstPlane, std::size_t lastPlane) {
    for (std::size_t s = 0; s < count && firstPlane < lastPlane; ++s) {
      if (lowPlane[s] + 1u < firstPlane || lowPlane[s] >= lastPlane) continue;
      const ReaderWeights weights = ReaderWeightsFor(lut, interpolation, colors.data() + s * 3);
      const double importance = sampleWeights[s];
      std::ptrdiff_t codes[8];
      for (int i = 0; i < weights.count; ++i) codes[i] = matrix.Code(weights.node[i]);
      for (int i = 0; i < weights.count; ++i) {
        const std::size_t a = weights.node[i];
        if (a / planePoints < firstPlane || a / planePoints >= lastPlane) continue;
        const double wa = importance * weights.weight[i];
        for (std::size_t c = 0; c < 3; ++c) rhs[a * 3 + c] += wa * static_cast<double>(expected[s * 3 + c]);
        // The points of one sample lie in one cell, so every difference of codes names one of the 27 slots.
        for (int j = 0; j < weights.count; ++j) {
          matrix.coefficients[a * 27 + static_cast<std::size_t>(13 + codes[j] - codes[i])] += wa * weights.weight[j];
        }
      }
    }
  });
  // Conjugate gradients preconditioned by the diagonal; the matrix is symmetric and positive definite.
  std::vector<double> inverseDiagonal(points);
  for (std::size_t p = 0; p < points; ++p) inverseDiagonal[p] = 1.0 / matrix.coefficients[p * 27 + 13];
  std::vector<double> residual(points * 3), preconditioned(points * 3), direction, product(points * 3);
  matrix.Multiply(x, product, threads);
  for (std::size_t i = 0; i < x.size(); ++i) {
    residual[i] = rhs[i] - product[i];
    preconditioned[i] = residual[i] * inverseDiagonal[i / 3];
  }
  direction = preconditioned;
  double norm = Dot(residual, preconditioned);
  const double tolerance = 1e-20 * std::max(1.0, Dot(rhs, rhs));
  for (int iteration = 0; iteration < kIterations && norm > tolerance; ++iteration) {
    matrix.Multiply(direction, product, threads);
    const double alpha = norm / Dot(direction, product);
    // The steps are spread over the threads, the sums (whose order would change their rounding) are not.
    InBlocks(x.size(), threads, [&](std::size_t first, std::size_t last) {
      for (std::size_t i = first; i < last; ++i) {
        x[i] += alpha * direction[i];
        residual[i] -= alpha * product[i];
        preconditioned[i] = residual[i] * inverseDiagonal[i / 3];
      }
    });
    const double next = Dot(residual, preconditioned);
    InBlocks(x.size(), threads, [&](std::size_t first, std::size_t last) {
      for (std::size_t i = first; i < last; ++i) direction[i] = preconditioned[i] + (next / norm) * direction[i];
    });
    norm = next;
  }
}

}  // namespace

void FitLattice(SampledLut& lut, LutInterpolation interpolation, const std::vector<float>& colors,
                const std::vector<float>& expected, int threads, const FitSettings& settings) {
  const std::size_t count = colors.size() / 3;
  // Each colour's points and weights are found again where they are needed: kept, they would take more memory
  // than the colours themselves.
  std::vector<double> exact(lut.rgb.size()), x(lut.rgb.size());
  for (std::size_t i = 0; i < x.size(); ++i) exact[i] = x[i] = static_cast<double>(lut.rgb[i]);
  // Beyond 1 a difference counts relative to the colour's size, as the printed figures count it.
  std::vector<double> scale(count, 1.0), sampleWeights(count, 1.0);
  for (std::size_t s = 0; s < count; ++s) {
    for (std::size_t c = 0; c < 3; ++c) scale[s] = std::max(scale[s], std::fabs(static_cast<double>(expected[s * 3 + c])));
    sampleWeights[s] = 1.0 / (scale[s] * scale[s]);
  }
  for (int round = 0; round < kRounds; ++round) {
    SolveWeighted(lut, interpolation, colors, sampleWeights, expected, exact, x, threads);
    // The colours the fit still misses most count for more in the next round, which trades a little of the
    // mean for the rare worst colours.
    InBlocks(count, threads, [&](std::size_t first, std::size_t last) {
      for (std::size_t s = first; s < last; ++s) {
        const ReaderWeights weights = ReaderWeightsFor(lut, interpolation, colors.data() + s * 3);
        double worst = 0.0;
        for (std::size_t c = 0; c < 3; ++c) {
          double value = 0.0;
          for (int k = 0; k < weights.count; ++k) value += weights.weight[k] * x[weights.node[k] * 3 + c];
          worst = std::max(worst, std::fabs(value - static_cast<double>(expected[s * 3 + c])) * 255.0 / scale[s]);
        }
        const double relative = worst / settings.reweightFromCodes;
        sampleWeights[s] = std::min(kMostWeight / (scale[s] * scale[s]), sampleWeights[s] * (1.0 + relative * relative));
      }
    });
  }
  for (std::size_t i = 0; i < x.size(); ++i) lut.rgb[i] = static_cast<float>(x[i]);
}
