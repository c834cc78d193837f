// The map's channel-curves interface, found as a tool finds it: the background channel it names for each output
// channel is the only one that channel of the first stages depends on, and its curve is those stages' own value.

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/eval_channels.h"
#include "interfaces/channel_curves.h"
#include "tests/plugin/plugin_support.h"

namespace plugin_test {
namespace {

// The value is a float for every parameter; Apply turns it into an integer where the block needs
// one.
struct Setting {
  const char* name;
  float value;
};

// A source of -1 means that no single background channel gives the curve. Multiplying red by the
// background's green, for example, makes the result depend on two channels at once.
struct CurveCase {
  const char* what;
  std::vector<Setting> settings;
  int sources[3];  // expected CurveSource of red, green, blue
};

// Holds the map under test beside an engine record with the same settings, so that the map's
// curves can be compared with stages run directly.
class ChannelCurvesInterfaceTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    map = CreateMap();
    ASSERT_NE(map, nullptr);
    curves = static_cast<huewright::IChannelCurves*>(map->GetInterface(huewright::kChannelCurvesInterfaceId));
    ASSERT_NE(curves, nullptr);
    // The background needs a sub-map here: with a constant one, CurveSource answers -1 for every
    // channel.
    map->SetSubTexmap(0, new CountingTexmap(AColor(0.5f, 0.5f, 0.5f, 1.0f)));
  }
  // Writes the setting into the block and into the record the engine is run with.
  void Apply(const Setting& s) {
    // Names that begin with "input" or "output" are written as floats and the rest as whole
    // numbers, which picks the SetValue overload. Only the names listed below also reach the
    // record. A case that uses another setting needs its own line here, or the map and the record
    // would differ.
    const std::string name = s.name;
    const int whole = static_cast<int>(s.value);
    IParamBlock2& block = Block(*map);
    const bool isFloat = name.rfind("input", 0) == 0 || name.rfind("output", 0) == 0;
    ASSERT_TRUE(isFloat ? block.SetValue(Param(block, s.name), 0, s.value) : block.SetValue(Param(block, s.name), 0, whole))
        << name;
    if (name == "redOperation") expected.redOperation = whole;
    if (name == "greenOperation") expected.greenOperation = whole;
    if (name == "blueOperation") expected.blueOperation = whole;
    if (name == "redSource") expected.redSource = whole;
    if (name == "globalOperation") expected.globalOperation = whole;
    if (name == "map2Enabled") expected.map2Enabled = whole;
    if (name == "inputGamma") expected.inputGamma = s.value;
    if (name == "inputLow") expected.inputLow = s.value;
    if (name == "outputLow") expected.outputLow = s.value;
  }
  HostPtr<Texmap> map;
  huewright::IChannelCurves* curves = nullptr;
  huewright::ShadingParams expected;
};

TEST_F(ChannelCurvesInterfaceTest, NamesTheOneBackgroundChannelEachChannelReadsAndGivesItsCurve) {
  const CurveCase cases[] = {
      {"the default channels, levels", {{"inputGamma", 0.6f}, {"inputLow", 0.03f}, {"outputLow", 0.04f}}, {0, 1, 2}},
      {"red reads green", {{"redOperation", 2}}, {1, 1, 2}},
      {"invert", {{"globalOperation", 5}, {"inputGamma", 2.0f}}, {0, 1, 2}},
      {"multiply by the background's own channel", {{"globalOperation", 3}}, {0, 1, 2}},
      {"multiply red by the background's green", {{"globalOperation", 3}, {"redOperation", 2}}, {-1, 1, 2}},
      {"add a constant", {{"globalOperation", 2}, {"redOperation", 7}}, {0, 1, 2}},
      {"copy a constant", {{"redOperation", 5}}, {-1, 1, 2}},
      {"hue of the background", {{"redOperation", 8}}, {-1, 1, 2}},
      {"a working mode", {{"globalOperation", 7}}, {-1, -1, -1}},
      {"a pass-through channel in a working mode", {{"globalOperation", 7}, {"redOperation", 0}}, {0, -1, -1}},
      {"red from a foreground image", {{"redSource", 1}}, {-1, 1, 2}},
      {"red from a disabled foreground", {{"redSource", 1}, {"map2Enabled", 0}, {"globalOperation", 2}}, {0, 1, 2}},
  };
  std::mt19937 random(5u);
  for (const CurveCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The interface pointer came from the previous map, so it is fetched again, and the sub-maps
    // are attached again.
    map = CreateMap();  // a new map starts from the record's defaults
    curves = static_cast<huewright::IChannelCurves*>(map->GetInterface(huewright::kChannelCurvesInterfaceId));
    map->SetSubTexmap(0, new CountingTexmap(AColor(0.5f, 0.5f, 0.5f, 1.0f)));
    map->SetSubTexmap(1, new CountingTexmap(AColor(0.3f, 0.6f, 0.9f, 1.0f)));
    // The record goes back to its defaults along with the map, so no setting carries over from the
    // case before.
    expected = huewright::ShadingParams{};
    for (const Setting& s : c.settings) Apply(s);
    Interval valid = FOREVER;
    map->Update(0, valid);
    // Prepared once per case from the finished record and reused for all trials, since only the
    // background changes between them.
    const huewright::PreparedGrade grade = huewright::PrepareGrade(expected);
    for (int channel = 0; channel < 3; ++channel) {
      const int source = curves->CurveSource(channel);
      EXPECT_EQ(source, c.sources[channel]) << "channel " << channel;
      // Without a source there is no curve to compare, so the expected -1 is the whole check for
      // this channel.
      if (source < 0) continue;
      // The channel follows the named background channel alone, whatever the others hold.
      for (int trial = 0; trial < 200; ++trial) {
        float background[3];
        // Gives -0.5 to 1.5 in steps of 0.0001, so values below 0 and above 1 are tried too. The
        // fixed seed repeats the same samples on each run.
        for (float& value : background) value = static_cast<float>(random() % 20001) / 10000.0f - 0.5f;
        // The foregrounds are the record's constants, not the sub-map in slot 1. That is enough
        // because the one case that reads the foreground image expects -1 for red and is skipped
        // above.
        const huewright::AColor stages = huewright::ChannelAndLevelStages(
            {background[0], background[1], background[2], 1.0f}, {expected.color2, 1.0f}, {expected.color3, 1.0f}, grade);
        const float engine = channel == 0 ? stages.r : channel == 1 ? stages.g : stages.b;
        // The curve gets only the named channel. In "red reads green", red's curve is given
        // background[1] while the engine sees all three.
        const float curve = curves->CurveValue(channel, background[source]);
        // Comparing bits tells -0 from 0, and lets a NaN match an identical NaN, which == would
        // not.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(curve), std::bit_cast<std::uint32_t>(engine))
            << "channel " << channel << " at " << background[0] << "," << background[1] << "," << background[2];
      }
    }
  }
}

TEST_F(ChannelCurvesInterfaceTest, AConstantBackgroundHasNoCurves) {
  map->SetSubTexmap(0, nullptr);
  Interval valid = FOREVER;
  map->Update(0, valid);
  for (int channel = 0; channel < 3; ++channel) EXPECT_EQ(curves->CurveSource(channel), -1);
  // Channels run from 0 to 2; an index past them also answers -1.
  EXPECT_EQ(curves->CurveSource(3), -1);
}

}  // namespace
}  // namespace plugin_test
