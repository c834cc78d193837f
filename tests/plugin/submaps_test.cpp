// The host's views of a map's parts: sub-map slots, sub-anims and parameter blocks.

#include "sdk/panel_user_edits.h"
#include "sdk/param_map.h"
#include "tests/plugin/plugin_support.h"

namespace plugin_test {
namespace {

class SubMapsTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    map = CreateMap();
    ASSERT_NE(map, nullptr);
  }
  HostPtr<Texmap> map;
};

// Only the second slot's flag is turned off, yet all three slots still report on, and they do so
// while empty.
TEST_F(SubMapsTest, SlotsAnswerForThemselvesWhateverTheEnableFlags) {
  Block(*map).SetValue(Param(Block(*map), "map2Enabled"), 0, 0);
  EXPECT_EQ(map->NumSubTexmaps(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(map->GetSubTexmapSlotName(i), "") << i;
    EXPECT_EQ(map->SubTexmapOn(i), 1) << i;
    EXPECT_EQ(map->GetSubTexmap(i), nullptr) << i;
  }
  EXPECT_EQ(map->GetRefTarget(), map.get());
}

// Follows one slot through every view of it. References 0 and 1 are the output and the parameter
// block, so slot 1 is reference 3 and sub-anim 3, parameter map2, and panel button 1043. The
// dialog is open before the first assignment, so the button checks show that it follows later
// changes.
TEST_F(SubMapsTest, SetSubTexmapInstallsTheReferenceAndRefreshesItsButton) {
  IMtlParams editor;
  auto* dialog = dynamic_cast<IAutoMParamDlg*>(map->CreateParamDlg(nullptr, &editor));
  ASSERT_NE(dialog, nullptr);
  HWND panel = dialog->GetMap()->GetHWnd();

  auto* subMap = new ConstantTexmap(AColor(0.5f, 0.5f, 0.5f, 1.0f));
  map->SetSubTexmap(1, subMap);
  EXPECT_EQ(map->GetSubTexmap(1), subMap);
  EXPECT_EQ(map->GetReference(3), subMap);
  EXPECT_EQ(map->SubAnim(3), subMap);
  EXPECT_EQ(Block(*map).GetTexmap(Param(Block(*map), "map2")), subMap);
  EXPECT_EQ(PanelMapButtonMap(panel, 1043), subMap);

  // Replacing the slot deletes the map it held.
  const long before = HostHeapLiveObjects();
  // The count must fall by exactly one: the old map goes, and emptying the slot creates nothing
  // that stays alive.
  map->SetSubTexmap(1, nullptr);
  EXPECT_EQ(HostHeapLiveObjects(), before - 1);
  EXPECT_EQ(PanelMapButtonMap(panel, 1043), nullptr);

  // The same slot through the parameter and through the panel's button.
  auto* viaParam = new ConstantTexmap;
  Block(*map).SetValue(Param(Block(*map), "map3"), 0, static_cast<Texmap*>(viaParam));
  EXPECT_EQ(map->GetSubTexmap(2), viaParam);
  auto* viaButton = new ConstantTexmap;
  UserAssignMap(panel, 1042, viaButton);
  EXPECT_EQ(map->GetSubTexmap(0), viaButton);
  // No HostPtr holds the dialog, so it is deleted by hand, while the map it edits is still alive.
  dialog->DeleteThis();
}

// Slot numbers are reference numbers less two, so slots -2 and -1 would land on references 0 and
// 1, the output and the parameter block, if they were passed on unchecked. Slots 3 and 4 lie just
// past the last sub-map. The three real slots are filled first, and the output and block are
// remembered to show that neither is replaced.
TEST_F(SubMapsTest, SlotsOutsideTheThreeHoldNothingAndTakeNothing) {
  for (int slot = 0; slot < 3; ++slot) map->SetSubTexmap(slot, new ConstantTexmap);
  IParamBlock2* block = map->GetParamBlock(0);
  TextureOutput* output = dynamic_cast<TextureOutput*>(map->GetReference(0));
  auto* stray = new ConstantTexmap;
  for (int slot : {-2, -1, 3, 4}) {
    EXPECT_EQ(map->GetSubTexmap(slot), nullptr) << slot;
    map->SetSubTexmap(slot, stray);
  }
  // With no dependents, nothing else will delete the stray map, so the test does so below.
  EXPECT_EQ(stray->NumDependents(), 0);
  EXPECT_EQ(map->GetParamBlock(0), block);
  EXPECT_EQ(map->GetReference(1), block);
  EXPECT_EQ(map->GetReference(0), output);
  stray->DeleteThis();
}

// A map must never end up among its own inputs, directly or through other maps: the host refuses such a reference,
// and each of the three ways of assigning a sub-map then fails with nothing changed.
TEST_F(SubMapsTest, AssignmentsThatWouldMakeALoopAreRefused) {
  HostPtr<Texmap> outer = CreateMap();
  ASSERT_NE(outer, nullptr);
  Texmap* middle = map.get();
  // Released from its HostPtr because the middle map takes it over below; keeping both owners
  // would delete it twice.
  Texmap* inner = CreateMap().release();
  ASSERT_NE(inner, nullptr);
  outer->SetSubTexmap(0, middle);
  map.release();  // outer holds it now and deletes it
  middle->SetSubTexmap(1, inner);
  ASSERT_EQ(outer->GetSubTexmap(0), middle);
  ASSERT_EQ(middle->GetSubTexmap(1), inner);
  IMtlParams editor;
  auto* dialog = dynamic_cast<IAutoMParamDlg*>(inner->CreateParamDlg(nullptr, &editor));
  ASSERT_NE(dialog, nullptr);
  HWND panel = dialog->GetMap()->GetHWnd();
  IParamBlock2& innerBlock = Block(*inner);

  // Into the inner map's third slot, each of its ancestors in turn, each way in turn.
  for (Texmap* ancestor : {middle, outer.get()}) {
    // Slot 2, parameter map3 and button 1045 are the same place, so after each refused attempt the
    // slot is read again, and at the end the button and the parameter too.
    inner->SetSubTexmap(2, ancestor);
    EXPECT_EQ(inner->GetSubTexmap(2), nullptr) << "through SetSubTexmap";
    EXPECT_FALSE(innerBlock.SetValue(Param(innerBlock, "map3"), 0, ancestor)) << "through the parameter";
    EXPECT_EQ(inner->GetSubTexmap(2), nullptr);
    UserAssignMap(panel, 1045, ancestor);
    EXPECT_EQ(inner->GetSubTexmap(2), nullptr) << "through the map button";
    EXPECT_EQ(PanelMapButtonMap(panel, 1045), nullptr) << "the button shows the slot as it stayed";
    EXPECT_EQ(innerBlock.GetTexmap(Param(innerBlock, "map3")), nullptr);
  }
  // The shortest loop, which has no other map in between.
  inner->SetSubTexmap(2, inner);
  EXPECT_EQ(inner->GetSubTexmap(2), nullptr) << "nor can a map be its own input";
  dialog->DeleteThis();

  // The graph stays a tree: updating, shading and cloning end, and teardown frees everything (the fixture counts).
  Interval valid = FOREVER;
  // Update runs before EvalColor here and again for the copy, so both maps are shaded after being
  // brought to time 0.
  outer->Update(0, valid);
  ShadeContext sc;
  const AColor shaded = outer->EvalColor(sc);
  // The clone is a separate hierarchy with its own owner, and both it and the outer map must be
  // gone before the fixture counts.
  HostPtr<Texmap> copy(dynamic_cast<Texmap*>(CloneRefHierarchy(outer.get())));
  ASSERT_NE(copy, nullptr);
  copy->Update(0, valid);
  EXPECT_TRUE(SameColor(copy->EvalColor(sc), shaded));
}

// Pins the sub-anim order: output, parameter block, then the three sub-maps, with sub-anim and
// reference numbers equal. Only the third slot is filled, so sub-anim 4 is the map while sub-anim
// 2 is null but still has its name.
TEST_F(SubMapsTest, SubAnimTreeNamesAndParamBlocks) {
  auto* subMap = new ConstantTexmap;
  map->SetSubTexmap(2, subMap);
  EXPECT_EQ(map->NumSubs(), 5);
  EXPECT_EQ(map->SubAnim(0), map->GetReference(0));
  EXPECT_NE(dynamic_cast<TextureOutput*>(map->SubAnim(0)), nullptr);
  EXPECT_EQ(map->SubAnim(1), map->GetParamBlock(0));
  EXPECT_EQ(map->SubAnim(2), nullptr);
  EXPECT_EQ(map->SubAnim(4), subMap);
  EXPECT_EQ(map->SubAnimName(0), "Output");
  EXPECT_EQ(map->SubAnimName(1), "Huewright Parameters 0.81b");
  EXPECT_EQ(map->SubAnimName(2), map->GetSubTexmapTVName(0));
  EXPECT_EQ(map->SubAnimName(2), "Map #1");
  EXPECT_EQ(map->SubAnimName(4), "Map #3");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(map->SubNumToRefNum(i), i);

  EXPECT_EQ(map->NumParamBlocks(), 1);
  IParamBlock2* block = map->GetParamBlock(0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->ID(), 0);
  // Lookup by index gives the single block even for index 3, whereas lookup by ID gives null for
  // an ID that does not match.
  EXPECT_EQ(map->GetParamBlock(3), block);
  EXPECT_EQ(map->GetParamBlockByID(0), block);
  EXPECT_EQ(map->GetParamBlockByID(1), nullptr);
}

TEST_F(SubMapsTest, DisplayAndOutputAnswers) {
  Matrix3 uv;
  map->GetUVTransform(uv);
  EXPECT_TRUE(uv.IsIdentity());
  EXPECT_EQ(map->GetTextureTiling(), 3);
  auto* output = dynamic_cast<TextureOutput*>(map->GetReference(0));
  ASSERT_NE(output, nullptr);
  map->SetOutputLevel(0, 0.5f);
  // The level set on the map arrives in the output object at reference 0; 0.5 is exact in binary,
  // so plain equality is enough.
  EXPECT_EQ(output->GetOutputLevel(0), 0.5f);
  // The map passes on the output's own answer, checked for the negative argument as well.
  for (int n : {0, 1, -1}) EXPECT_EQ(map->Requirements(n), output->Requirements(n)) << n;
}

}  // namespace
}  // namespace plugin_test
