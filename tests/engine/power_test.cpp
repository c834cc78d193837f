#include "engine/power.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/power_paths.h"
#include "tests/engine/power_oracle.h"
#include "tests/engine/power_share.h"

namespace huewright {
namespace {

using testing::InParallel;
using testing::kGradeExponents;
using testing::OraclePower;
using testing::Share;
using testing::TheShare;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::uint32_t Bits(float x) { return std::bit_cast<std::uint32_t>(x); }

std::string Describe(float x, float y, float got, float want) {
  char text[160];
  std::snprintf(text, sizeof text, "pow(%a, %a): got %a, correctly rounded %a", static_cast<double>(x),
                static_cast<double>(y), static_cast<double>(got), static_cast<double>(want));
  return text;
}

// Compares the power with the reference for one positive finite x; a difference adds a description.
void CheckPair(float x, float y, std::vector<std::string>& failures) {
  const testing::OracleResult want = OraclePower(x, y);
  if (!want.decided) {
    failures.push_back(Describe(x, y, Power(x, y), kNaN) + " (the reference could not decide)");
    return;
  }
  const float got = Power(x, y);
  if (Bits(got) != Bits(want.value) && failures.size() < 20) failures.push_back(Describe(x, y, got, want.value));
}

void ExpectNoFailures(const std::vector<std::string>& failures) {
  if (failures.empty()) return;
  ADD_FAILURE() << failures.size() << " failures (up to 20 kept per thread), the first: " << failures.front();
}

TEST(Power, SpecialCasesFollowCsPowf) {
  struct Case {
    float x, y, want;
  };
  const float max = std::numeric_limits<float>::max();
  const float tiny = std::numeric_limits<float>::denorm_min();
  const Case cases[] = {
      // Any x to ±0 is 1, a not-a-number included; 1 to any y is 1.
      {kNaN, 0.0f, 1.0f}, {kNaN, -0.0f, 1.0f}, {-kInf, 0.0f, 1.0f}, {-3.0f, -0.0f, 1.0f},
      {1.0f, kNaN, 1.0f}, {1.0f, kInf, 1.0f}, {1.0f, -kInf, 1.0f}, {1.0f, 1e30f, 1.0f},
      // Zeros: the sign survives only odd integer exponents.
      {0.0f, 3.0f, 0.0f}, {-0.0f, 3.0f, -0.0f}, {-0.0f, 2.0f, 0.0f}, {-0.0f, 0.5f, 0.0f}, {-0.0f, kInf, 0.0f},
      {0.0f, -3.0f, kInf}, {-0.0f, -3.0f, -kInf}, {-0.0f, -2.0f, kInf}, {-0.0f, -0.5f, kInf}, {-0.0f, -kInf, kInf},
      // Infinite exponents: -1 gives 1; otherwise |x| below or above 1 decides.
      {-1.0f, kInf, 1.0f}, {-1.0f, -kInf, 1.0f}, {0.5f, kInf, 0.0f}, {-0.5f, kInf, 0.0f}, {0.5f, -kInf, kInf},
      {2.0f, kInf, kInf}, {-2.0f, kInf, kInf}, {2.0f, -kInf, 0.0f}, {tiny, -kInf, kInf},
      // Infinite bases.
      {kInf, 0.5f, kInf}, {kInf, -0.5f, 0.0f}, {-kInf, 3.0f, -kInf}, {-kInf, 2.0f, kInf}, {-kInf, 2.5f, kInf},
      {-kInf, -3.0f, -0.0f}, {-kInf, -2.0f, 0.0f}, {-kInf, -2.5f, 0.0f},
      // Negative finite bases: integers take the parity, others have no real power.
      {-2.0f, 3.0f, -8.0f}, {-2.0f, 2.0f, 4.0f}, {-2.0f, -1.0f, -0.5f}, {-1.0f, 0x1p24f, 1.0f},
      {-1.0f, 0x1p24f + 2.0f, 1.0f}, {-1.0f, 0x1p23f + 1.0f, -1.0f}, {-2.0f, 0.5f, kNaN}, {-0.5f, 1.5f, kNaN},
      // Not-a-number otherwise.
      {kNaN, 1.0f, kNaN}, {2.0f, kNaN, kNaN}, {-1.0f, kNaN, kNaN},
      // Overflow and underflow, with the rounding at their edges.
      {max, 2.0f, kInf}, {2.0f, 128.0f, kInf}, {2.0f, 127.0f, 0x1p127f}, {2.0f, -149.0f, tiny},
      {2.0f, -150.0f, 0.0f}, {-2.0f, -151.0f, -0.0f}, {0x1p-75f, 2.0f, 0.0f}, {3.0f * 0x1p-76f, 2.0f, 0x1p-149f},
      {tiny, 1.0f, tiny}, {max, 1.0f, max}, {max, -1.0f, 0x1p-128f},
      // The exponents with a shortcut (2, 1/2, -1) keep powf's zeros, infinities and negative bases.
      {-kInf, 0.5f, kInf}, {-3.0f, 0.5f, kNaN}, {0x1p-148f, 0.5f, 0x1p-74f}, {kNaN, 0.5f, kNaN}, {-0.0f, -1.0f, -kInf},
      {-kInf, -1.0f, -0.0f}, {tiny, -1.0f, kInf}, {3.0f, -1.0f, 1.0f / 3.0f}, {-3.0f, 2.0f, 9.0f}, {0x1p-75f, 2.0f, 0.0f},
  };
  for (const Case& c : cases) {
    const float got = Power(c.x, c.y);
    if (std::isnan(c.want)) {
      EXPECT_TRUE(std::isnan(got)) << "pow(" << c.x << ", " << c.y << ") = " << got;
    } else {
      EXPECT_EQ(Bits(got), Bits(c.want)) << "pow(" << c.x << ", " << c.y << ") = " << got << ", want " << c.want;
    }
  }
}

TEST(Power, ToTheFirstPowerIsTheBaseItself) {
  // The stages skip the power for an exponent of 1; that changes no result only if x^1 is x. Checked over a
  // spread of all float bit patterns, negatives, subnormals and infinities included.
  int checked = 0;
  for (std::uint64_t pattern = 0; pattern < (1ull << 32); pattern += 4093) {
    const float x = std::bit_cast<float>(static_cast<std::uint32_t>(pattern));
    if (std::isnan(x)) continue;
    ASSERT_EQ(Bits(Power(x, 1.0f)), Bits(x)) << x;
    ++checked;
  }
  EXPECT_GT(checked, 1000000);
}

// x^y whose exact value is a float or a midpoint between two: integer powers of odd integers (times powers of
// two), roots of their squares and fourth powers, and powers of two with negative exponents. The expectation is
// the exact value rounded once (a double holds it, and its conversion to float ties to even).
TEST(Power, ExactResultsAndMidpointsRoundOnce) {
  struct Case {
    float x, y;
    double exact;
  };
  std::vector<Case> cases;
  for (std::uint64_t odd = 3; odd < 6000; odd += 2) {
    std::uint64_t power = odd;
    for (int n = 2; power * odd < (std::uint64_t{1} << 26); ++n) {
      power *= odd;
      for (int scale : {0, -20, 9}) {
        const float x = std::ldexp(static_cast<float>(odd), scale);
        cases.push_back({x, static_cast<float>(n), std::ldexp(static_cast<double>(power), scale * n)});
      }
      // odd^n as a root: (odd^2)^(n/2) and (odd^4)^(n/4), where those bases are floats.
      if (odd * odd < (1u << 24)) cases.push_back({static_cast<float>(odd * odd), 0.5f * static_cast<float>(n), static_cast<double>(power)});
      if (odd * odd * odd * odd < (1u << 24))
        cases.push_back({static_cast<float>(odd * odd * odd * odd), 0.25f * static_cast<float>(n), static_cast<double>(power)});
    }
  }
  for (int e = -60; e <= 60; e += 7)
    for (int n : {-1, -2, -3, -5}) cases.push_back({std::ldexp(1.0f, e), static_cast<float>(n), std::ldexp(1.0, e * n)});
  // Midpoints among the subnormals: 3^2 2^-150 lies between 4 and 5 times 2^-149 and goes to the even 4.
  cases.push_back({3.0f * 0x1p-75f, 2.0f, 9.0 * 0x1p-150});
  cases.push_back({5.0f * 0x1p-50f, 3.0f, 125.0 * 0x1p-150});
  int midpoints = 0;
  for (const Case& c : cases) {
    const auto want = static_cast<float>(c.exact);
    midpoints += static_cast<double>(want) != c.exact;
    EXPECT_EQ(Bits(Power(c.x, c.y)), Bits(want)) << "pow(" << c.x << ", " << c.y << ")";
    EXPECT_EQ(Bits(power_paths::PrecisePath(c.x, c.y)), Bits(want)) << "precise pow(" << c.x << ", " << c.y << ")";
  }
  EXPECT_GT(midpoints, 100);  // the table does reach the ties
}

TEST(Power, EveryBaseForTheGradesExponents) {
  const Share share = TheShare();
  constexpr std::uint64_t kPositiveFinite = 0x7f800000u;  // bits 0 .. max
  const std::uint64_t perExponent = kPositiveFinite / share.baseStride;
  const std::uint64_t count = perExponent * std::size(kGradeExponents);
  const auto failures = InParallel(count, [&](std::uint64_t first, std::uint64_t last, std::vector<std::string>& out) {
    for (std::uint64_t i = first; i < last; ++i) {
      const float y = kGradeExponents[i / perExponent];
      const std::uint64_t step = i % perExponent;
      // A varying offset inside each stride reaches every low bit pattern.
      const auto bits = static_cast<std::uint32_t>(step * share.baseStride + (step * 2654435761u) % share.baseStride);
      if (bits == 0) continue;  // zero is a special case, checked on its own
      CheckPair(std::bit_cast<float>(bits), y, out);
    }
  });
  ExpectNoFailures(failures);
}

// Random pairs: half with base and exponent drawn from every float bit pattern, half grade-like.
TEST(Power, RandomPairs) {
  const Share share = TheShare();
  const auto failures = InParallel(share.randomPairs, [&](std::uint64_t first, std::uint64_t last, std::vector<std::string>& out) {
    std::mt19937_64 random(first);
    std::uniform_real_distribution<float> gradeBase(0.0f, 4.0f), gradeExponent(0.01f, 32.0f);
    for (std::uint64_t i = first; i < last; ++i) {
      float x, y;
      if (i & 1) {
        x = std::bit_cast<float>(static_cast<std::uint32_t>(random() % 0x7f7fffffu) + 1u);
        y = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (!std::isfinite(y) || y == 0.0f) continue;
      } else {
        x = gradeBase(random);
        y = gradeExponent(random);
        if (x == 0.0f) continue;
      }
      CheckPair(x, y, out);
      const float negative = Power(-x, y);
      const float magnitude = Power(x, y);
      const float integral = std::trunc(y);
      if (integral != y) {
        if (!std::isnan(negative) && out.size() < 20) out.push_back(Describe(-x, y, negative, kNaN));
      } else if (Bits(negative) != Bits(std::fmod(integral, 2.0f) != 0.0f ? -magnitude : magnitude) && out.size() < 20) {
        out.push_back(Describe(-x, y, negative, magnitude) + " (up to sign)");
      }
    }
  });
  ExpectNoFailures(failures);
}

// The precise path alone, on pairs the fast path would settle: it must agree wherever it is used.
TEST(Power, PrecisePathIsCorrectlyRoundedEverywhere) {
  const auto failures = InParallel(TheShare().randomPairs / 20, [&](std::uint64_t first, std::uint64_t last, std::vector<std::string>& out) {
    std::mt19937_64 random(first + 7);
    std::uniform_real_distribution<float> gradeExponent(-40.0f, 40.0f);
    for (std::uint64_t i = first; i < last; ++i) {
      const float x = std::bit_cast<float>(static_cast<std::uint32_t>(random() % 0x7f7fffffu) + 1u);
      const float y = (i & 1) ? gradeExponent(random) : std::bit_cast<float>(static_cast<std::uint32_t>(random()));
      if (!std::isfinite(y) || y == 0.0f) continue;
      const testing::OracleResult want = OraclePower(x, y);
      const float got = power_paths::PrecisePath(x, y);
      if (want.decided && Bits(got) != Bits(want.value) && out.size() < 20) out.push_back(Describe(x, y, got, want.value));
    }
  });
  ExpectNoFailures(failures);
}

// Near an overflow or underflow boundary the fast path's bound must still hold: powers of bases near 1 to
// exponents that land on the float range's ends.
TEST(Power, ResultsAtTheEndsOfTheRange) {
  std::vector<std::string> failures;
  for (float x : {2.0f, 0.5f, 1.0001f, 0.9999f, 3.0f, 1e-3f, 7e4f})
    for (double target : {128.0, 127.99999, -126.0, -126.00001, -149.0, -149.5, -150.0, -150.00001, -149.99999}) {
      const float center = static_cast<float>(target / std::log2(static_cast<double>(x)));
      float y = center;
      for (int i = 0; i < 200; ++i) y = std::nextafter(y, -kInf);
      for (int i = 0; i < 400; ++i, y = std::nextafter(y, kInf)) CheckPair(x, y, failures);
    }
  ExpectNoFailures(failures);
}

}  // namespace
}  // namespace huewright
