#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/power.h"
#include "engine/power_paths.h"
#include "tests/engine/lane_power_kernels.h"
#include "tests/engine/power_share.h"

namespace huewright {
namespace {

using testing::LanePowerKernel;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::uint32_t Bits(float x) { return std::bit_cast<std::uint32_t>(x); }

// Bases of every kind, shuffled so that special and undecided lanes sit beside ordinary ones in a vector.
std::vector<float> MixedBases(float y, std::size_t ordinary) {
  // Not-a-numbers of both signs and with a payload: the lanes must pass on the bits the scalar power gives.
  std::vector<float> bases = {0.0f, -0.0f, kInf, -kInf, kNaN, -kNaN, std::bit_cast<float>(0x7fa00001u),
                              std::bit_cast<float>(0xffc12345u), -1.0f, 1.0f, -2.0f, -0.5f, -3.0f, 0x1p-149f,
                              -0x1p-149f, 0x1p-130f, -0x1p-130f, std::numeric_limits<float>::max(),
                              -std::numeric_limits<float>::max(), 1.0f + 0x1p-23f, 1.0f - 0x1p-24f, 2.0f, 0.25f};
  std::mt19937 random(Bits(y));
  std::uniform_real_distribution<float> grade(0.0f, 1.5f);
  std::size_t undecided = 0;
  // The fast path's own test asks for a finite exponent other than zero; the others never reach it.
  const bool ordinaryExponent = std::isfinite(y) && y != 0.0f;
  if (!ordinaryExponent) undecided = 4;
  for (std::size_t i = 0; i < ordinary; ++i) {
    const float x = (i % 3 == 0) ? std::bit_cast<float>(static_cast<std::uint32_t>(random()) & 0x7fffffffu) : grade(random);
    bases.push_back(x);
    // Keep the bases the fast path cannot settle, where the lanes hand over to the scalar power.
    if (ordinaryExponent && x > 0.0f && std::isfinite(x) && !power_paths::FastPathDecides(x, y)) ++undecided;
  }
  // Bases that fall back for this exponent are rare; search a little for a few so that every row holds some.
  for (std::uint32_t bits = 0x3f000000u; undecided < 4 && bits < 0x3f800000u; bits += 13)
    if (!power_paths::FastPathDecides(std::bit_cast<float>(bits), y)) {
      bases.push_back(std::bit_cast<float>(bits));
      ++undecided;
    }
  std::shuffle(bases.begin(), bases.end(), random);
  while (bases.size() % 64 != 0) bases.push_back(0.5f);
  return bases;
}

TEST(LanePower, EveryKernelGivesTheScalarBits) {
  const LanePowerKernel kernels[] = {testing::BaselineLanePower(), testing::Avx2LanePower(), testing::Avx512LanePower()};
  const float exponents[] = {2.2f, 1.0f / 2.4f, 0.5f, 2.0f, 3.0f, -1.0f, -2.0f, -2.5f, 1.7f, 0.01f, 32.0f, 1.0f, 0.0f,
                             kInf, -kInf, kNaN, 1e-30f, 150.0f, 0x1p24f + 2.0f};
  int kernelsRun = 0;
  for (const LanePowerKernel& kernel : kernels) {
    if (!kernel.runsHere) continue;
    ++kernelsRun;
    for (float y : exponents) {
      const std::vector<float> bases = MixedBases(y, 4000);
      // One vector a call, and three (the form the levels use for a colour's channels).
      for (auto run : {kernel.run, kernel.runThree}) {
        std::vector<float> out(bases.size());
        run(bases.data(), bases.size(), y, out.data());
        int differences = 0;
        for (std::size_t i = 0; i < bases.size(); ++i) {
          const float want = Power(bases[i], y);
          if (Bits(out[i]) != Bits(want) && ++differences <= 5)
            ADD_FAILURE() << kernel.name << (run == kernel.runThree ? " (three a call)" : "") << ": pow(" << bases[i]
                          << ", " << y << ") lanes " << out[i] << ", scalar " << want;
        }
      }
      // Two vectors a call, each to its own exponent: every partner, shortcuts and settings among them, so the
      // pair's own kernel and its fall-back to single calls both run.
      for (float y2 : exponents) {
        std::vector<float> out(bases.size());
        kernel.runPair(bases.data(), bases.size(), y, y2, out.data());
        int differences = 0;
        for (std::size_t i = 0; i < bases.size(); ++i) {
          const float exponent = (i / kernel.width) % 2 == 0 ? y : y2;
          const float want = Power(bases[i], exponent);
          if (Bits(out[i]) != Bits(want) && ++differences <= 5)
            ADD_FAILURE() << kernel.name << " (pair with " << y << " and " << y2 << "): pow(" << bases[i] << ", "
                          << exponent << ") lanes " << out[i] << ", scalar " << want;
        }
      }
    }
  }
  EXPECT_GE(kernelsRun, 1);
}

// Where the lanes' error allowance is tightest: bases next to 1 raised to large exponents (the logarithm's
// relative error times a large t), and results next to the float range's ends (overflow, the subnormals,
// underflow to zero), through every kernel.
TEST(LanePower, LargeExponentsAndTheRangesEndsGiveTheScalarBits) {
  const LanePowerKernel kernels[] = {testing::BaselineLanePower(), testing::Avx2LanePower(), testing::Avx512LanePower()};
  struct Row {
    float y;
    std::vector<float> bases;
  };
  std::vector<Row> rows;
  std::mt19937 random(7);
  for (float y : {97.0f, 1000.5f, 8.5e3f, -8.5e3f, 2.0e4f, 3.3e5f, -1.2e6f}) {
    Row row{y, {}};
    // Bases within about 150 / |y| of 1 in log2, so that t spans the whole float range.
    const float reach = 100.0f / std::fabs(y);
    std::uniform_real_distribution<float> offset(-reach, reach);
    for (int i = 0; i < 4096; ++i) row.bases.push_back(1.0f + offset(random));
    rows.push_back(row);
  }
  for (float y : {2.2f, 1.0f / 2.4f, 7.0f, -3.0f, 32.0f}) {
    Row row{y, {}};
    // log2 x near the ends: t = y log2 x about 128, -126 and -150, stepped in float units.
    for (double target : {128.0, 127.99, -126.0, -125.99, -149.0, -150.0, -150.5}) {
      float x = static_cast<float>(std::exp2(target / static_cast<double>(y)));
      for (int i = 0; i < 200; ++i) x = std::nextafter(x, 0.0f);
      for (int i = 0; i < 400; ++i, x = std::nextafter(x, kInf)) row.bases.push_back(x);
    }
    while (row.bases.size() % 64 != 0) row.bases.push_back(1.0f);
    rows.push_back(row);
  }
  for (const LanePowerKernel& kernel : kernels) {
    if (!kernel.runsHere) continue;
    for (const Row& row : rows) {
      std::vector<float> out(row.bases.size());
      kernel.run(row.bases.data(), row.bases.size(), row.y, out.data());
      int differences = 0;
      for (std::size_t i = 0; i < row.bases.size(); ++i) {
        const float want = Power(row.bases[i], row.y);
        if (Bits(out[i]) != Bits(want) && ++differences <= 5)
          ADD_FAILURE() << kernel.name << ": pow(" << row.bases[i] << ", " << row.y << ") lanes " << out[i] << ", scalar " << want;
      }
    }
  }
}

// Every positive finite base (a share of them in the plain build) for the exponents a grade uses, row by row
// through each kernel: the lanes' own rounding test and their hand-over to the scalar power must give its bits
// wherever a grade raises a power.
TEST(LanePower, EveryBaseForTheGradesExponentsGivesTheScalarBits) {
  const LanePowerKernel kernels[] = {testing::BaselineLanePower(), testing::Avx2LanePower(), testing::Avx512LanePower()};
  const testing::Share share = testing::TheShare();
  constexpr std::uint64_t kPositiveFinite = 0x7f800000u;  // bits 0 .. max
  constexpr std::uint64_t kRow = 1024;                    // a multiple of every kernel's width
  const std::uint64_t rowsPerExponent = kPositiveFinite / share.baseStride / kRow;
  for (const LanePowerKernel& kernel : kernels) {
    if (!kernel.runsHere) continue;
    const std::uint64_t rows = rowsPerExponent * std::size(testing::kGradeExponents);
    const auto failures = testing::InParallel(rows, [&](std::uint64_t first, std::uint64_t last, std::vector<std::string>& out) {
      std::vector<float> bases(kRow), got(kRow);
      for (std::uint64_t row = first; row < last; ++row) {
        const float y = testing::kGradeExponents[row / rowsPerExponent];
        for (std::uint64_t k = 0; k < kRow; ++k) {
          const std::uint64_t step = (row % rowsPerExponent) * kRow + k;
          // A varying offset inside each stride reaches every low bit pattern; bits 0 (zero) stand for 1.
          const auto bits = static_cast<std::uint32_t>(step * share.baseStride + (step * 2654435761u) % share.baseStride);
          bases[k] = bits == 0 ? 1.0f : std::bit_cast<float>(bits);
        }
        kernel.run(bases.data(), kRow, y, got.data());
        for (std::uint64_t k = 0; k < kRow; ++k) {
          const float want = Power(bases[k], y);
          if (Bits(got[k]) == Bits(want) || out.size() >= 20) continue;
          char text[160];
          std::snprintf(text, sizeof text, "%s: pow(%a, %a) lanes %a, scalar %a", kernel.name,
                        static_cast<double>(bases[k]), static_cast<double>(y), static_cast<double>(got[k]),
                        static_cast<double>(want));
          out.push_back(text);
        }
      }
    });
    EXPECT_TRUE(failures.empty()) << failures.size() << " differences, the first: " << failures.front();
  }
}

}  // namespace
}  // namespace huewright
