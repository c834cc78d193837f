/*
 * Checks the steps that choose and rewrite single colour channels, each called alone on hand-made
 * colours. They share ShadingParams, which holds an operation and a source code for every channel.
 * SelectChannels serves the operations that copy a component or give a constant, and leaves the
 * background's value as a placeholder for hue, luminance, value and saturation; OverrideComponents
 * then computes those four and writes them in place. RestorePassThrough puts the background back
 * where the operation is 0, and ChannelsPassBackground tells whether the parameters leave the
 * background as it is.
 */
#include "engine/channel_stages.h"

#include <bit>

#include <gtest/gtest.h>

#include "engine/tone_enums.h"
#include "engine_test_support.h"

namespace huewright {
namespace {

using testing::ColorBitsEqual;

// All twelve components differ, so a value taken from the wrong colour or the wrong component
// cannot pass for the right one.
const AColor kBackground{0.1f, 0.2f, 0.3f, 0.4f};
const AColor kForeground{0.5f, 0.6f, 0.7f, 0.8f};
const AColor kForegroundB{0.9f, 0.25f, 0.125f, 0.75f};

// Sets red's pair only; the other channels keep their defaults. The fields are plain integers,
// hence the casts, and can also hold codes outside the enums.
ShadingParams RedChannel(ChannelOp op, ChannelSource source) {
  ShadingParams p;
  p.redOperation = static_cast<std::int32_t>(op);
  p.redSource = static_cast<std::int32_t>(source);
  return p;
}

struct SelectCase {
  ChannelOp op;
  ChannelSource source;
  float expectedRed;
};

class SelectRedChannel : public ::testing::TestWithParam<SelectCase> {};

TEST_P(SelectRedChannel, TakesTheListedValue) {
  const SelectCase& c = GetParam();
  const AColor selected = SelectChannels(kBackground, kForeground, kForegroundB, RedChannel(c.op, c.source));
  // Exact equality fits here: each expected value is a component of an input or one of the
  // constants 0, 0.5 and 1.
  EXPECT_EQ(selected.r, c.expectedRed);
  // The other channels keep their defaults ("Green", "Blue", pass-through, all on BG).
  EXPECT_EQ(selected.g, kBackground.g);
  EXPECT_EQ(selected.b, kBackground.b);
  EXPECT_EQ(selected.a, kBackground.a);
}

// The last four rows expect 0.1, the background's red, whatever source they name: selection only
// holds the place for these operations. The mid-grey row reads ForegroundB, which has no 0.5 of
// its own, so the constant cannot be confused with a copied component.
INSTANTIATE_TEST_SUITE_P(
    Operations, SelectRedChannel,
    ::testing::Values(SelectCase{ChannelOp::PassThrough, ChannelSource::Foreground, 0.1f},
                      SelectCase{ChannelOp::Red, ChannelSource::Foreground, 0.5f},
                      SelectCase{ChannelOp::Green, ChannelSource::ForegroundB, 0.25f},
                      SelectCase{ChannelOp::Blue, ChannelSource::Background, 0.3f},
                      SelectCase{ChannelOp::Alpha, ChannelSource::Foreground, 0.8f},
                      SelectCase{ChannelOp::Black, ChannelSource::ForegroundB, 0.0f},
                      SelectCase{ChannelOp::White, ChannelSource::Foreground, 1.0f},
                      SelectCase{ChannelOp::MidGrey, ChannelSource::ForegroundB, 0.5f},
                      SelectCase{ChannelOp::Hue, ChannelSource::Foreground, 0.1f},
                      SelectCase{ChannelOp::Luminance, ChannelSource::ForegroundB, 0.1f},
                      SelectCase{ChannelOp::Value, ChannelSource::Foreground, 0.1f},
                      SelectCase{ChannelOp::Saturation, ChannelSource::ForegroundB, 0.1f}));

TEST(SelectChannels, EveryChannelHasItsOwnOperationAndSource) {
  ShadingParams p;
  p.redOperation = static_cast<std::int32_t>(ChannelOp::Alpha);
  p.redSource = static_cast<std::int32_t>(ChannelSource::ForegroundB);
  p.greenOperation = static_cast<std::int32_t>(ChannelOp::Red);
  p.greenSource = static_cast<std::int32_t>(ChannelSource::Foreground);
  p.blueOperation = static_cast<std::int32_t>(ChannelOp::Hue);  // placeholder
  p.blueSource = static_cast<std::int32_t>(ChannelSource::Foreground);
  p.alphaOperation = static_cast<std::int32_t>(ChannelOp::Blue);
  p.alphaSource = static_cast<std::int32_t>(ChannelSource::Foreground);
  // Red takes ForegroundB's alpha 0.75, green the foreground's red 0.5, blue keeps the
  // background's 0.3 as placeholder, and alpha takes the foreground's blue 0.7.
  EXPECT_TRUE(ColorBitsEqual(SelectChannels(kBackground, kForeground, kForegroundB, p), {0.75f, 0.5f, 0.3f, 0.7f}));
}

TEST(SelectChannels, DefaultsGiveTheBackground) {
  EXPECT_TRUE(ColorBitsEqual(SelectChannels(kBackground, kForeground, kForegroundB, ShadingParams{}), kBackground));
}

TEST(SelectChannels, ValuesOutsideTheListsFallBackToBackgroundAndPassThrough) {
  // Unknown source: the background; unknown operation: pass-through.
  ShadingParams p;
  p.redOperation = static_cast<std::int32_t>(ChannelOp::Green);
  p.redSource = 7;
  p.greenOperation = 12;
  p.greenSource = static_cast<std::int32_t>(ChannelSource::Foreground);
  p.blueOperation = -1;
  // Red's operation still applies when its source is unknown, giving the background's green, 0.2.
  // Green's unknown operation ignores its valid source and gives 0.2, not the foreground's 0.6.
  EXPECT_TRUE(ColorBitsEqual(SelectChannels(kBackground, kForeground, kForegroundB, p), {0.2f, 0.2f, 0.3f, 0.4f}));
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct OverrideCase {
  const char* name;
  ChannelOp op;
  AColor source;
  float expected;
};

class OverrideOperations : public ::testing::TestWithParam<OverrideCase> {};

TEST_P(OverrideOperations, WritesTheComponentIntoEachChannel) {
  const OverrideCase& c = GetParam();
  // Values that no case expects: a write to the wrong channel or a read from the wrong colour
  // shows up at once.
  const AColor work{-1, -2, -3, -4};
  const AColor unused{9, 9, 9, 9};
  for (int channel = 0; channel < 4; ++channel) {
    ShadingParams p;
    // These arrays and the expected one below must keep the same red, green, blue, alpha order, as
    // one index serves all three.
    std::int32_t* operations[] = {&p.redOperation, &p.greenOperation, &p.blueOperation, &p.alphaOperation};
    std::int32_t* sources[] = {&p.redSource, &p.greenSource, &p.blueSource, &p.alphaSource};
    // Red is an operation this step leaves alone, so only the channel under test may change. It
    // has to be set before that channel gets its own operation, or it would wipe it out.
    for (std::int32_t* op : operations) *op = static_cast<std::int32_t>(ChannelOp::Red);
    *operations[channel] = static_cast<std::int32_t>(c.op);
    *sources[channel] = static_cast<std::int32_t>(ChannelSource::ForegroundB);
    // OverrideComponents changes its first argument, so each round needs a fresh copy.
    AColor result = work;
    OverrideComponents(result, unused, unused, c.source, p);
    float expected[] = {work.r, work.g, work.b, work.a};
    expected[channel] = c.expected;
    EXPECT_TRUE(ColorBitsEqual(result, {expected[0], expected[1], expected[2], expected[3]})) << "channel " << channel;
  }
}

// Hue runs from 0 to 1 around the circle, so green lies at a third; the bits spell the float just
// below the one nearest to 1/3, and grey, having no hue, gives 0. Lightness of red is (1 + 0) / 2
// = 0.5, and the HSV saturation is (0.5 - 0.25) / 0.5 = 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverrideOperations,
    ::testing::Values(OverrideCase{"hue_of_grey", ChannelOp::Hue, {0.4f, 0.4f, 0.4f, 1}, 0.0f},
                      OverrideCase{"hue_of_green", ChannelOp::Hue, {0, 1, 0, 1}, std::bit_cast<float>(0x3EAAAAAAu)},
                      OverrideCase{"lightness_of_red", ChannelOp::Luminance, {1, 0, 0, 1}, 0.5f},
                      OverrideCase{"value_of_red", ChannelOp::Value, {1, 0, 0, 1}, 1.0f},
                      // HSV saturation 0.5, not the HLS 1/3; the source's alpha plays no part.
                      OverrideCase{"saturation_is_hsv", ChannelOp::Saturation, {0.5f, 0.25f, 0.25f, 99}, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OverrideComponents, OperationsBelowEightAndUnknownSourcesBehave) {
  ShadingParams p;
  p.alphaOperation = static_cast<std::int32_t>(ChannelOp::Black);
  AColor work{-1, -2, -3, -4};
  OverrideComponents(work, kBackground, kForeground, kForegroundB, p);
  // Black is a constant that SelectChannels supplies, so this step leaves even that channel
  // untouched.
  EXPECT_TRUE(ColorBitsEqual(work, {-1, -2, -3, -4}));

  // An unknown source reads the background.
  p.redOperation = static_cast<std::int32_t>(ChannelOp::Value);
  p.redSource = 3;
  OverrideComponents(work, kBackground, kForeground, kForegroundB, p);
  // Value is the largest of red, green and blue: max(0.1, 0.2, 0.3) is the background's blue.
  EXPECT_EQ(work.r, kBackground.b);
}

TEST(RestorePassThrough, RestoresOnlyOperationZeroChannels) {
  ShadingParams p;
  p.redOperation = 0;
  p.greenOperation = static_cast<std::int32_t>(ChannelOp::Hue);
  p.blueOperation = 0;
  p.alphaOperation = static_cast<std::int32_t>(ChannelOp::White);
  AColor work{5, 6, 7, 8};
  RestorePassThrough(work, kBackground, p);
  // Hue and White are not 0, so green and alpha keep the working values 6 and 8.
  EXPECT_TRUE(ColorBitsEqual(work, {kBackground.r, 6, kBackground.b, 8}));
}

}  // namespace
}  // namespace huewright

namespace huewright {
namespace {

// The short cut must hold for the defaults and for alpha operations that act as pass-through, and fail as soon as
// any one field that shapes red, green, blue or the global operation leaves its default.
TEST(ChannelsPassBackground, HoldsOnlyWhenTheChannelStagesGiveBackTheBackground) {
  EXPECT_TRUE(ChannelsPassBackground(ShadingParams{}));
  // 0 is pass-through itself; the other three codes are outside the list and act like it.
  for (const std::int32_t alphaOperation : {0, 12, -1, 1000}) {
    ShadingParams p;
    p.alphaOperation = alphaOperation;
    EXPECT_TRUE(ChannelsPassBackground(p)) << alphaOperation;
  }
  // The pointer to member lets one table reach any field; the name serves only the failure
  // message.
  struct Change {
    const char* field;
    std::int32_t ShadingParams::*member;
    std::int32_t value;
  };
  // Red's 0 would also select the background's red, and blue's source -1 also reads the
  // background, yet both must give false: for these channels only the default codes count, while
  // alpha may have any code that acts as pass-through.
  const Change changes[] = {
      {"redOperation", &ShadingParams::redOperation, 2},     {"redOperation", &ShadingParams::redOperation, 0},
      {"redSource", &ShadingParams::redSource, 1},           {"greenOperation", &ShadingParams::greenOperation, 1},
      {"greenSource", &ShadingParams::greenSource, 2},       {"blueOperation", &ShadingParams::blueOperation, 11},
      {"blueSource", &ShadingParams::blueSource, -1},        {"alphaOperation", &ShadingParams::alphaOperation, 4},
      {"alphaOperation", &ShadingParams::alphaOperation, 8}, {"globalOperation", &ShadingParams::globalOperation, 1},
      {"globalOperation", &ShadingParams::globalOperation, 8}, {"globalOperation", &ShadingParams::globalOperation, -2},
  };
  for (const Change& change : changes) {
    // Fresh defaults each round, so exactly one field is changed and an earlier row cannot cause
    // the false.
    ShadingParams p;
    p.*change.member = change.value;
    EXPECT_FALSE(ChannelsPassBackground(p)) << change.field << " = " << change.value;
  }
}

}  // namespace
}  // namespace huewright
