#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "engine/power.h"
#include "engine/power_paths.h"
#include "tests/engine/lane_power_kernels.h"

namespace huewright {
namespace {

using testing::LanePowerKernel;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::uint32_t Bits(float x) { return std::bit_cast<std::uint32_t>(x); }

// Bases of every kind, shuffled so that special and undecided lanes sit beside ordinary ones in a vector.
std::vector<float> MixedBases(float y, std::size_t ordinary) {
  std::vector<float> bases = {0.0f, -0.0f, kInf, -kInf, kNaN, -1.0f, 1.0f, -2.0f, -0.5f, 0x1p-149f, 0x1p-130f,
                              std::numeric_limits<float>::max(), 1.0f + 0x1p-23f, 1.0f - 0x1p-24f, 2.0f, 0.25f};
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
  const float exponents[] = {2.2f, 1.0f / 2.4f, 0.5f, 2.0f, 3.0f, -1.0f, 1.7f, 0.01f, 32.0f, 1.0f, 0.0f, kInf, -kInf, kNaN, 1e-30f, 150.0f};
  int kernelsRun = 0;
  for (const LanePowerKernel& kernel : kernels) {
    if (!kernel.runsHere) continue;
    ++kernelsRun;
    for (float y : exponents) {
      const std::vector<float> bases = MixedBases(y, 4000);
      std::vector<float> out(bases.size());
      kernel.run(bases.data(), bases.size(), y, out.data());
      int differences = 0;
      for (std::size_t i = 0; i < bases.size(); ++i) {
        const float want = Power(bases[i], y);
        const bool same = Bits(out[i]) == Bits(want) || (std::isnan(out[i]) && std::isnan(want));
        if (!same && ++differences <= 5)
          ADD_FAILURE() << kernel.name << ": pow(" << bases[i] << ", " << y << ") lanes " << out[i] << ", scalar " << want;
      }
    }
  }
  EXPECT_GE(kernelsRun, 1);
}

}  // namespace
}  // namespace huewright
