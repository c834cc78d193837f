#include "engine/exact_tests.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace huewright {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The bit-pattern terms must agree with the float comparisons on every kind of value, the ones next to 0 and 1
// included.
TEST(ExactTests, TermsAgreeWithTheFloatComparisons) {
  const float values[] = {0.0f,  -0.0f, 1.0f,  -1.0f, std::nextafter(1.0f, 2.0f), std::nextafter(1.0f, 0.0f),
                          std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
                          kNaN,  -kNaN, kInf,  -kInf, 0.5f, 2.0f, std::numeric_limits<float>::max()};
  for (const float x : values) {
    EXPECT_EQ(ZeroTerm(x) == 0, x == 0.0f) << x;
    EXPECT_EQ(OneTerm(x) == 0, x == 1.0f) << x;
    for (const float y : values) {
      EXPECT_EQ(TintSettingsNeutral(x, 1.0f, y), x == 0.0f && y == 0.0f) << x << " " << y;
      EXPECT_EQ(TintSettingsNeutral(0.0f, x, -0.0f), x == 1.0f) << x;
    }
  }
}

}  // namespace
}  // namespace huewright
