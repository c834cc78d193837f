/*
 * Checks the global operation that combines a background colour with the channel results, and the
 * step that turns a working-mode colour back into RGB. A table of cases compares results within a
 * tolerance, while the screen and revert tests compare exact bits. Each test builds its settings
 * through one helper, so just the operation and the revert flag differ from the defaults.
 */
#include "engine/global_stages.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/color_conversions.h"
#include "engine/tone_enums.h"
#include "engine_test_support.h"

namespace huewright {
namespace {

using testing::ColorBitsEqual;
using testing::ColorNear;

// The operation is stored as a plain integer, so a value outside the enum, such as the 9 in the
// table below, reaches the engine unchanged.
ShadingParams WithGlobalOp(GlobalOp op, bool revert = true) {
  ShadingParams p;
  p.globalOperation = static_cast<std::int32_t>(op);
  p.revertWorkMode = revert ? 1 : 0;
  return p;
}

struct GlobalCase {
  const char* name;
  GlobalOp op;
  AColor background;
  AColor channels;
  AColor expected;
};

class GlobalOperations : public ::testing::TestWithParam<GlobalCase> {};

TEST_P(GlobalOperations, CombineOnAllFourComponents) {
  const GlobalCase& c = GetParam();
  EXPECT_TRUE(ColorNear(ApplyGlobalOp(c.background, c.channels, WithGlobalOp(c.op)), c.expected));
}

// Backgrounds of 9 would show up in the result if an operation that should ignore them read them.
// For the working modes, RGB 0.2, 0.4, 0.6 has its maximum in blue, so hue is (4 + (0.2 - 0.4) /
// 0.4) / 6 = 7/12; HLS then holds lightness 0.4 and saturation 0.5, HSV holds saturation 2/3 and
// value 0.6, and alpha passes through.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlobalOperations,
    ::testing::Values(
        GlobalCase{"copy", GlobalOp::Copy, {0.9f, 0.9f, 0.9f, 0.9f}, {0.1f, 0.2f, 0.3f, 0.4f}, {0.1f, 0.2f, 0.3f, 0.4f}},
        GlobalCase{"screen", GlobalOp::Screen, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.75f, 0.75f, 0.75f, 1}},
        GlobalCase{"screen_alpha", GlobalOp::Screen, {0, 0.2f, 1, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f},
                   {0.5f, 0.6f, 1, 0.75f}},
        GlobalCase{"add_exceeds_one", GlobalOp::Add, {0.7f, 0, 0, 1}, {0.6f, 0, 0, 1}, {1.3f, 0, 0, 2}},
        GlobalCase{"multiply", GlobalOp::Multiply, {0.5f, 0.2f, 1, 0.6f}, {0.5f, 0.5f, 0, 0.6f},
                   {0.25f, 0.1f, 0, 0.36f}},
        GlobalCase{"subtract_is_background_minus", GlobalOp::Subtract, {0.2f, 1, 0, 1}, {0.5f, 0.25f, 0, 0.25f},
                   {-0.3f, 0.75f, 0, 0.75f}},
        GlobalCase{"invert_ignores_background", GlobalOp::InvertCopy, {9, 9, 9, 9}, {0.2f, 0.4f, 0.6f, 1},
                   {0.8f, 0.6f, 0.4f, 0}},
        GlobalCase{"divide_is_background_over", GlobalOp::Divide, {0.5f, 1, 0, 1}, {0.25f, 4, 2, 0.5f},
                   {2, 0.25f, 0, 2}},
        GlobalCase{"hls_working_mode", GlobalOp::HlsWorkingMode, {9, 9, 9, 9}, {0.2f, 0.4f, 0.6f, 0.3f},
                   {7.0f / 12.0f, 0.4f, 0.5f, 0.3f}},
        GlobalCase{"hsv_working_mode", GlobalOp::HsvWorkingMode, {9, 9, 9, 9}, {0.2f, 0.4f, 0.6f, 0.3f},
                   {7.0f / 12.0f, 2.0f / 3.0f, 0.6f, 0.3f}},
        GlobalCase{"unknown_acts_as_copy", static_cast<GlobalOp>(9), {9, 9, 9, 9}, {0.1f, 0.2f, 0.3f, 0.4f},
                   {0.1f, 0.2f, 0.3f, 0.4f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GlobalOperations, DivideByZeroFollowsIeee) {
  const AColor result = ApplyGlobalOp({0.5f, 0, -1, 1}, {0, 0, 0, 1}, WithGlobalOp(GlobalOp::Divide));
  EXPECT_EQ(result.r, kInf);
  // 0 / 0 gives a not-a-number, which compares unequal even to itself, so it needs isnan.
  EXPECT_TRUE(std::isnan(result.g));
  EXPECT_EQ(result.b, -kInf);
  EXPECT_EQ(result.a, 1.0f);
}

// b + c - b * c is equal in algebra but can round differently, so the exact bits pin this order of
// operations.
TEST(GlobalOperations, ScreenIsEvaluatedAsWritten) {
  const AColor b{0.3f, 0.7f, 0.11f, 0.9f};
  const AColor c{0.6f, 0.35f, 0.77f, 0.2f};
  const AColor expected{b.r * (1.0f - c.r) + c.r, b.g * (1.0f - c.g) + c.g, b.b * (1.0f - c.b) + c.b,
                        b.a * (1.0f - c.a) + c.a};
  EXPECT_TRUE(ColorBitsEqual(ApplyGlobalOp(b, c, WithGlobalOp(GlobalOp::Screen)), expected));
}

TEST(RevertWorkingMode, ConvertsBackOnlyWorkingModesWithRevertSet) {
  const AColor hls{0.25f, 0.75f, 0.5f, 0.3f};
  struct Case {
    GlobalOp op;
    bool revert;
    AColor expected;
  };
  const Case cases[] = {
      {GlobalOp::HlsWorkingMode, true, HlsToRgb(hls)},   {GlobalOp::HsvWorkingMode, true, HsvToRgb(hls)},
      {GlobalOp::HlsWorkingMode, false, hls},            {GlobalOp::HsvWorkingMode, false, hls},
      {GlobalOp::Copy, true, hls},                       {GlobalOp::Divide, true, hls},
      {GlobalOp::Screen, true, hls},
  };
  for (const Case& c : cases) {
    // The revert works in place, so each case starts from a fresh copy.
    AColor work = hls;
    RevertWorkingMode(work, WithGlobalOp(c.op, c.revert));
    EXPECT_TRUE(ColorBitsEqual(work, c.expected)) << static_cast<int>(c.op) << " revert " << c.revert;
  }
  // Any non-zero flag counts as set.
  ShadingParams p = WithGlobalOp(GlobalOp::HlsWorkingMode);
  // The helper writes only 0 or 1, so the flag is set directly here.
  p.revertWorkMode = -3;
  AColor work = hls;
  RevertWorkingMode(work, p);
  EXPECT_TRUE(ColorBitsEqual(work, HlsToRgb(hls)));
}

}  // namespace
}  // namespace huewright
