// The map's range-weights interface, found as a tool finds it: the weights equal those the engine's range stages
// use, for a lightness and at a shading point.

#include <bit>
#include <cstdint>

#include "engine/color_conversions.h"
#include "engine/range_stages.h"
#include "interfaces/range_weights.h"
#include "tests/plugin/plugin_support.h"

namespace plugin_test {
namespace {

// The defaults put both baselines at 0.5 with linear falloff, so a case names only the fields it
// changes and {} stands for the plain shape.
struct Shape {
  float lowExp = 1.0f;
  float highExp = 1.0f;
  float lowBaseline = 0.5f;
  float highBaseline = 0.5f;
};

struct WeightCase {
  Shape shape;
  float lightness;
  float shadows, midtones, highlights;
};

// Holds one map and its range-weights interface. The interface pointer comes from the map and is
// not deleted here, so it is used only while the map lives.
class RangeWeightsInterfaceTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    map = CreateMap();
    ASSERT_NE(map, nullptr);
    weights = static_cast<huewright::IRangeWeights*>(map->GetInterface(huewright::kRangeWeightsInterfaceId));
    ASSERT_NE(weights, nullptr);
  }
  // ASSERT_TRUE returns from this helper only: a refused value fails the test, but the caller
  // carries on with its next line.
  void Set(const char* name, float v) { ASSERT_TRUE(Block(*map).SetValue(Param(Block(*map), name), 0, v)) << name; }
  void Set(const char* name, int v) { ASSERT_TRUE(Block(*map).SetValue(Param(Block(*map), name), 0, v)) << name; }
  void SetShape(const Shape& s) {
    Set("lowRangeExp", s.lowExp);
    Set("highRangeExp", s.highExp);
    Set("lowRangeBaseline", s.lowBaseline);
    Set("highRangeBaseline", s.highBaseline);
    Interval valid = FOREVER;
    // Update comes after all four edits, so the map has been brought up to date with the whole
    // shape before a test asks for weights.
    map->Update(0, valid);
  }
  static huewright::ShadingParams EngineSettings(const Shape& s) {
    huewright::ShadingParams p;
    p.lowRangeExp = s.lowExp;
    p.highRangeExp = s.highExp;
    p.lowRangeBaseline = s.lowBaseline;
    p.highRangeBaseline = s.highBaseline;
    return p;
  }
  // Compares bit patterns because float equality would let 0.0f pass for -0.0f and would reject
  // two identical NaNs.
  static void ExpectSameBits(const huewright::RangeWeightValues& got, const huewright::RangeWeights& engine) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got.shadows), std::bit_cast<std::uint32_t>(engine.shadows));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got.midtones), std::bit_cast<std::uint32_t>(engine.midtones));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got.highlights), std::bit_cast<std::uint32_t>(engine.highlights));
  }
  HostPtr<Texmap> map;
  huewright::IRangeWeights* weights = nullptr;
};

// Each case is checked twice: against worked numbers, then bit for bit against the engine. With
// the default shape, lightness 0.25 gives shadows 1 - 0.25/0.5 = 0.5 and leaves 0.5 for the
// midtones; lowExp 2 squares that to 0.25 and leaves 0.75. Midtones stay within 0.001 and 0.999,
// as the cases at 0 and 0.5 show. In the last case the ranges overlap: shadows 1 - 0.5/0.99 and
// highlights (0.5 - 0.01)/0.99 are both 0.494949, leaving 0.010101.
TEST_F(RangeWeightsInterfaceTest, GivesTheRangeStagesWeightsAtEachLightness) {
  const WeightCase cases[] = {
      {{}, 0.0f, 1, 0.001f, 0},       {{}, 0.25f, 0.5f, 0.5f, 0},     {{}, 0.5f, 0, 0.999f, 0},
      {{}, 0.75f, 0, 0.5f, 0.5f},     {{}, 1.0f, 0, 0.001f, 1},       {{}, -3.0f, 1, 0.001f, 0},
      {{.lowExp = 2}, 0.25f, 0.25f, 0.75f, 0},
      {{.lowExp = 1.5f, .highExp = 1.5f}, 0.25f, 0.353553f, 0.646447f, 0},
      {{.lowBaseline = 0.01f, .highBaseline = 0.99f}, 0.005f, 0.5f, 0.5f, 0},
      {{.lowBaseline = 0.99f, .highBaseline = 0.01f}, 0.5f, 0.494949f, 0.010101f, 0.494949f},
  };
  for (const WeightCase& c : cases) {
    SetShape(c.shape);
    const huewright::RangeWeightValues got = weights->WeightsForLightness(c.lightness);
    EXPECT_NEAR(got.shadows, c.shadows, 1e-5f) << c.lightness;
    EXPECT_NEAR(got.midtones, c.midtones, 1e-5f) << c.lightness;
    EXPECT_NEAR(got.highlights, c.highlights, 1e-5f) << c.lightness;
    ExpectSameBits(got, huewright::ComputeRangeWeights(c.lightness, EngineSettings(c.shape)));
  }
}

// At a shading point the lightness is the working colour's after the global operation and before the levels.
TEST_F(RangeWeightsInterfaceTest, AtAShadingPointMeasuresTheColorTheChannelStagesMake) {
  auto* background = new CountingTexmap(AColor(0.1f, 0.2f, 0.3f, 1.0f));
  map->SetSubTexmap(0, background);
  Set("globalOperation", 5);  // Invert + Copy: (0.9, 0.8, 0.7), lightness 0.8
  Set("inputGamma", 3.0f);    // levels come after the lightness is taken
  // Also runs the Update that follows the two settings above, so it has to come after them and
  // before the weights are read.
  SetShape({});
  ShadeContext sc = MakePixelShadeContext(0, 0, 1, 1);
  const huewright::RangeWeightValues got = weights->WeightsAt(sc);
  // Asking for the weights evaluates the sub-map exactly once.
  EXPECT_EQ(background->EvalCount(), 1);
  EXPECT_NEAR(got.shadows, 0.0f, 1e-6f);
  EXPECT_NEAR(got.midtones, 0.4f, 1e-5f);
  // Lightness is (0.9 + 0.7)/2 = 0.8, so highlights are (0.8 - 0.5)/0.5 = 0.6 and midtones the
  // remaining 0.4.
  EXPECT_NEAR(got.highlights, 0.6f, 1e-5f);
  // Repeats the inversion as float subtractions, since the comparison below allows no rounding
  // difference.
  const float lightness = huewright::HlsLightness(huewright::AColor(1.0f - 0.1f, 1.0f - 0.2f, 1.0f - 0.3f, 0.0f));
  ExpectSameBits(got, huewright::ComputeRangeWeights(lightness, EngineSettings({})));
}

}  // namespace
}  // namespace plugin_test
