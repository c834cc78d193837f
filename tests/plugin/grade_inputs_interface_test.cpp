// The map's grade-inputs interface, found as a tool finds it: what each colour channel's selection reads under the
// block's values, and the parameters it names, which do what a tool's advice says they do.

#include <string>
#include <vector>

#include "interfaces/grade_inputs.h"
#include "tests/plugin/plugin_support.h"

namespace plugin_test {
namespace {

using huewright::ChannelRead;
using huewright::GradeInput;
using huewright::kNoSubMap;

struct Setting {
  const char* name;
  int value;
};

// What one colour channel should report. The input, alpha and subMap fields count only when reads
// is true.
struct Expected {
  bool reads;
  GradeInput input;
  bool alpha;
  int subMap;
};

// The input named here is only a filler, since the comparison stops at reads for a channel that
// reads nothing.
constexpr Expected kNothing{false, GradeInput::Background, false, kNoSubMap};
constexpr Expected kBackground{true, GradeInput::Background, false, 0};

struct ReadCase {
  const char* what;
  std::vector<Setting> settings;
  Expected channels[3];
};

// Asks the interface directly and never updates or shades the map, so the answers depend only on
// the block's values and the attached sub-maps.
class GradeInputsInterfaceTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    NewMap();
  }
  // Also called for each case, to drop the settings of the one before. The interface is fetched
  // again because it belongs to the map just replaced.
  void NewMap() {
    map = CreateMap();
    ASSERT_NE(map, nullptr);
    inputs = static_cast<huewright::IGradeInputs*>(map->GetInterface(huewright::kGradeInputsInterfaceId));
    ASSERT_NE(inputs, nullptr);
    // A background and a foreground image; foreground B's slot stays empty.
    map->SetSubTexmap(0, new CountingTexmap(AColor(0.5f, 0.5f, 0.5f, 1.0f)));
    map->SetSubTexmap(1, new CountingTexmap(AColor(0.3f, 0.6f, 0.9f, 0.5f)));
  }
  void Set(const char* name, int value) {
    IParamBlock2& block = Block(*map);
    ASSERT_TRUE(block.SetValue(Param(block, name), 0, value)) << name;
  }
  HostPtr<Texmap> map;
  huewright::IGradeInputs* inputs = nullptr;
};

TEST_F(GradeInputsInterfaceTest, SaysWhatEachChannelsSelectionReadsFromTheBlockAtThatTime) {
  // Sources 0, 1 and 2 stand for background, foreground and foreground B. Among the operations, 0
  // passes the background through whatever the source, 4 takes alpha, 9 takes luminance and 5 to 7
  // are constants. An input that is switched off or has an empty slot still counts as read, but
  // with kNoSubMap.
  const ReadCase cases[] = {
      {"the defaults", {}, {kBackground, kBackground, kBackground}},
      {"constants read nothing",
       {{"redOperation", 5}, {"greenOperation", 6}, {"blueOperation", 7}},
       {kNothing, kNothing, kNothing}},
      {"the background's alpha",
       {{"blueOperation", 4}},
       {kBackground, kBackground, {true, GradeInput::Background, true, 0}}},
      {"the foreground image",
       {{"greenSource", 1}},
       {kBackground, {true, GradeInput::Foreground, false, 1}, kBackground}},
      {"a switched-off foreground",
       {{"greenSource", 1}, {"map2Enabled", 0}},
       {kBackground, {true, GradeInput::Foreground, false, kNoSubMap}, kBackground}},
      {"an empty foreground B",
       {{"redSource", 2}},
       {{true, GradeInput::ForegroundB, false, kNoSubMap}, kBackground, kBackground}},
      {"pass-through ignores its source",
       {{"redOperation", 0}, {"redSource", 1}},
       {kBackground, kBackground, kBackground}},
      {"the foreground's luminance and alpha",
       {{"redOperation", 9}, {"redSource", 1}, {"greenOperation", 4}, {"greenSource", 1}},
       {{true, GradeInput::Foreground, false, 1}, {true, GradeInput::Foreground, true, 1}, kBackground}},
      {"a constant background",
       {{"map1Enabled", 0}},
       {{true, GradeInput::Background, false, kNoSubMap},
        {true, GradeInput::Background, false, kNoSubMap},
        {true, GradeInput::Background, false, kNoSubMap}}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    NewMap();
    for (const Setting& s : c.settings) Set(s.name, s.value);
    // No update: the answer is the block's, at the time asked.
    for (int channel = 0; channel < 3; ++channel) {
      const ChannelRead read = inputs->ChannelReadAt(channel, 0);
      const Expected& want = c.channels[channel];
      EXPECT_EQ(read.reads, want.reads) << "channel " << channel;
      // A channel that reads nothing makes no promise about the remaining fields.
      if (!want.reads) continue;
      EXPECT_EQ(read.input, want.input) << "channel " << channel;
      EXPECT_EQ(read.alpha, want.alpha) << "channel " << channel;
      EXPECT_EQ(read.subMap, want.subMap) << "channel " << channel;
    }
  }
  // Channels outside 0 to 2 are answered as reading nothing, on both sides of the range.
  EXPECT_FALSE(inputs->ChannelReadAt(3, 0).reads);
  EXPECT_FALSE(inputs->ChannelReadAt(-1, 0).reads);
}

TEST_F(GradeInputsInterfaceTest, TheParametersItNamesChangeWhatTheChannelReads) {
  // Green is channel 1, and source 1 sends it to the foreground image in slot 1, so the names
  // expected below are those of map2.
  Set("greenSource", 1);
  IParamBlock2& block = Block(*map);
  const ChannelRead read = inputs->ChannelReadAt(1, 0);
  ASSERT_TRUE(read.reads);
  EXPECT_EQ(read.operationParam, Param(block, "greenOperation"));
  EXPECT_EQ(read.sourceParam, Param(block, "greenSource"));
  EXPECT_EQ(read.subMapParam, Param(block, "map2"));
  EXPECT_EQ(read.enabledParam, Param(block, "map2Enabled"));

  // Switching the input's sub-map off leaves its constant colour; the background value reads the background.
  ASSERT_TRUE(block.SetValue(read.enabledParam, 0, 0));
  // Only the sub-map drops out; the block is asked again because read is a result taken before the
  // change.
  EXPECT_EQ(inputs->ChannelReadAt(1, 0).subMap, kNoSubMap);
  // backgroundSource is the value to write into sourceParam to move the channel to the background.
  // Map2 is still off at this point, which no longer matters: the background's own image in slot 0
  // is on.
  ASSERT_TRUE(block.SetValue(read.sourceParam, 0, read.backgroundSource));
  const ChannelRead fixed = inputs->ChannelReadAt(1, 0);
  EXPECT_EQ(fixed.input, GradeInput::Background);
  EXPECT_EQ(fixed.subMap, 0);
  // The parameters named follow the input now read, so they move from map2 to map1 along with the
  // source.
  EXPECT_EQ(fixed.subMapParam, Param(block, "map1"));
  EXPECT_EQ(fixed.enabledParam, Param(block, "map1Enabled"));
}

}  // namespace
}  // namespace plugin_test
