// The operation indices stay inside their lists on every write and every read; nothing else is touched.

#include "tests/plugin/plugin_support.h"

namespace plugin_test {
namespace {

class AccessorTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    map = CreateMap();
    ASSERT_NE(map, nullptr);
  }
  HostPtr<Texmap> map;
};

// Pairs the integer put into a parameter with the one expected back; the two differ only where
// clamping applies.
struct IndexCase {
  const char* name;
  int written;
  int stored;
};

TEST_F(AccessorTest, WritesClampOperationIndicesOnly) {
  IParamBlock2& block = Block(*map);
  // The last index is 11 for the channel operations and 8 for globalOperation, so 15 becomes 11
  // and 9 becomes 8. The source rows keep even -2, which shows that the clamp goes by parameter
  // and not by type.
  for (const IndexCase& c : {IndexCase{"redOperation", 15, 11}, {"redOperation", -3, 0}, {"redOperation", 11, 11},
                             {"greenOperation", 12, 11}, {"blueOperation", 7, 7}, {"alphaOperation", -1, 0},
                             {"globalOperation", 9, 8}, {"globalOperation", 8, 8}, {"globalOperation", -5, 0},
                             {"redSource", 5, 5}, {"alphaSource", -2, -2}}) {
    SCOPED_TRACE(std::string(c.name) + " <- " + std::to_string(c.written));
    const ParamID id = Param(block, c.name);
    ASSERT_TRUE(block.SetValue(id, 0, c.written));
    // Looking at the stored value as well as GetInt tells a clamp made on writing from one made
    // only on reading.
    const IParamBlock2::StoredValue* stored = block.GetStoredValue(id);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->i, c.stored) << "what the block keeps";
    EXPECT_EQ(block.GetInt(id), c.stored) << "what a reader gets";
  }
}

TEST_F(AccessorTest, ReadsClampIndicesStoredWithoutTheAccessor) {
  IParamBlock2& block = Block(*map);
  for (const IndexCase& c : {IndexCase{"blueOperation", 40, 11}, {"globalOperation", -7, 0},
                             {"greenSource", 9, 9}}) {
    SCOPED_TRACE(c.name);
    const ParamID id = Param(block, c.name);
    // Editing a copy of the stored value and restoring it leaves 40 or -7 in the block, as
    // SetValue would not. Only the read can then bring it into range.
    IParamBlock2::StoredValue raw = *block.GetStoredValue(id);
    raw.i = c.written;
    ASSERT_TRUE(block.RestoreStoredValue(id, raw));
    EXPECT_EQ(block.GetInt(id), c.stored);
    Interval valid = FOREVER;
    int value = 0;
    // The overload with a validity interval is a second way to read, and must clamp as GetInt
    // does.
    block.GetValue(id, 0, value, valid);
    EXPECT_EQ(value, c.stored);
  }
}

TEST_F(AccessorTest, NumbersAndColorsSharingTheAccessorPassUnchanged) {
  IParamBlock2& block = Block(*map);
  // 0.75f read as an integer is far above any list: a clamp applied to these would show at once.
  for (const char* name : {"masterTintValue", "lowSatValue", "inputGamma", "highRangeBaseline"}) {
    const ParamID id = Param(block, name);
    ASSERT_TRUE(block.SetValue(id, 0, 0.75f));
    EXPECT_EQ(block.GetFloat(id), 0.75f) << name;
  }
  const ParamID tint = Param(block, "midTint");
  ASSERT_TRUE(block.SetValue(tint, 0, Color(0.3f, 0.6f, 0.9f)));
  EXPECT_TRUE(SameColor(block.GetColor(tint), Color(0.3f, 0.6f, 0.9f)));
}

TEST_F(AccessorTest, UpdateReceivesClampedIndices) {
  IParamBlock2& block = Block(*map);
  // The red operation stored out of list as 99 reads back as 11, "Saturation" of the background.
  IParamBlock2::StoredValue raw = *block.GetStoredValue(Param(block, "redOperation"));
  // Update runs after both writes, so the engine is given the clamped index. Saturation is (max -
  // min) / max, here (0.8 - 0.2) / 0.8 = 0.75.
  raw.i = 99;
  ASSERT_TRUE(block.RestoreStoredValue(Param(block, "redOperation"), raw));
  block.SetValue(Param(block, "color1"), 0, Color(0.8f, 0.2f, 0.4f));
  Interval valid = FOREVER;
  map->Update(0, valid);
  ShadeContext sc;
  EXPECT_FLOAT_EQ(map->EvalColor(sc).r, 0.75f) << "saturation of (0.8, 0.2, 0.4)";
}

}  // namespace
}  // namespace plugin_test
