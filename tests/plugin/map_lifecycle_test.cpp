// A map's life in the host: construction, references, reset, cloning, change messages and its panels.

#include <string>
#include <vector>

#include "sdk/panel_user_edits.h"
#include "sdk/param_map.h"
#include "tests/plugin/plugin_support.h"
#include "tests/shared/every_stage_active.h"

namespace plugin_test {
namespace {

using MapLifecycleTest = PluginTest;

// The colours a map writes into its own block when it is made or reset. A block made without a map
// holds other values (color1 black, color2 and color3 mid grey, the tints black), so finding these
// shows that the map's own step has run.
const Color kRed(1.0f, 0.0f, 0.0f);
const Color kGreen(0.0f, 1.0f, 0.0f);
const Color kBlue(0.0f, 0.0f, 1.0f);
const Color kWhite(1.0f, 1.0f, 1.0f);

// Finds each parameter by its internal name, so the check does not depend on IDs or block order.
// The tint is printed on failure because all four share one expectation.
void ExpectStartingColors(IParamBlock2& block) {
  EXPECT_TRUE(SameColor(block.GetColor(Param(block, "color1")), kRed));
  EXPECT_TRUE(SameColor(block.GetColor(Param(block, "color2")), kGreen));
  EXPECT_TRUE(SameColor(block.GetColor(Param(block, "color3")), kBlue));
  for (const char* tint : {"masterTint", "lowTint", "midTint", "highlightTint"}) {
    EXPECT_TRUE(SameColor(block.GetColor(Param(block, tint)), kWhite)) << tint;
  }
}

// Pins the reference numbering: 0 is the texture output, 1 the parameter block and 2 to 4 the
// sub-map slots, so slot n is reference n + 2. The block's description must name the same numbers.
TEST_F(MapLifecycleTest, NewMapHoldsOutputBlockAndStartingColors) {
  HostPtr<Texmap> map = CreateMap();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->NumRefs(), 5);
  // The cast gives null both for an empty reference and for one of another type, so the one
  // assertion below covers both.
  auto* output = dynamic_cast<TextureOutput*>(map->GetReference(0));
  ASSERT_NE(output, nullptr);
  EXPECT_TRUE(output->IsDefault());
  EXPECT_EQ(map->GetReference(1), map->GetParamBlock(0));
  EXPECT_EQ(Block(*map).GetOwner(), map.get());
  // The output parameter and reference 0 have to be one and the same object. If they could differ,
  // the panel and the shading could work on different outputs.
  EXPECT_EQ(Block(*map).GetReferenceTarget(Param(Block(*map), "output")), output);
  for (int i = 2; i <= 4; ++i) EXPECT_EQ(map->GetReference(i), nullptr) << i;
  ExpectStartingColors(Block(*map));

  MSTR name;
  map->GetClassName(name);
  EXPECT_EQ(name, "Huewright");
  // The inner cast moves to the ISubMap part of the object, whose address may differ from the
  // map's own under multiple inheritance. Comparing with map.get() directly could then fail for a
  // correct answer.
  EXPECT_EQ(map->GetInterface(I_SUBMAP), static_cast<void*>(static_cast<ISubMap*>(map.get())));
}

// Changes one value of several kinds (float, list, checkbox, colour, keyed float, texture output),
// resets, and checks both that the values return and that the block and output are still the same
// objects.
TEST_F(MapLifecycleTest, ResetEmptiesSlotsAndRestoresDefaultsKeepingBlockAndOutput) {
  HostPtr<Texmap> map = CreateMap();
  ASSERT_NE(map, nullptr);
  IParamBlock2& block = Block(*map);
  auto* output = dynamic_cast<TextureOutput*>(map->GetReference(0));
  ASSERT_NE(output, nullptr);
  // Counted after the map is complete but before it has sub-maps, so an equal count after the
  // reset means the three sub-maps are gone and the reset itself left nothing extra alive.
  const long liveWithoutSubMaps = HostHeapLiveObjects();
  // The test keeps no reference of its own to these sub-maps. Emptying the slots therefore drops
  // their last reference, which is what the live object count relies on.
  for (int slot = 0; slot < 3; ++slot) map->SetSubTexmap(slot, new ConstantTexmap(AColor(0.1f, 0.2f, 0.3f, 1.0f)));
  // Each value set here differs from its default, for example 0.25 against 1 and operation 6
  // against 1. A reset that skipped one of the parameters checked below would show.
  block.SetValue(Param(block, "blend"), 0, 0.25f);
  block.SetValue(Param(block, "redOperation"), 0, 6);
  block.SetValue(Param(block, "map2Enabled"), 0, 0);
  block.SetValue(Param(block, "color1"), 0, Color(0.3f, 0.3f, 0.3f));
  block.SetValue(Param(block, "lowTint"), 0, Color(0.0f, 0.0f, 1.0f));
  // A key rather than a plain value, because the reset must remove animation too. The key count is
  // checked below, as a reset that only wrote a new value could leave the key in place.
  block.SetKey(Param(block, "inputGamma"), 10, 2.0f);
  output->SetRGBLevel(2.0f);

  map->Reset();

  for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(map->GetSubTexmap(slot), nullptr) << slot;
  EXPECT_EQ(HostHeapLiveObjects(), liveWithoutSubMaps) << "the dropped sub-maps are deleted";
  // Compares addresses, not contents: an open panel or a script may hold the block, so the reset
  // must refill it and not replace it. The local reference used below relies on this as well.
  EXPECT_EQ(map->GetParamBlock(0), &block);
  EXPECT_EQ(map->GetReference(0), output);
  EXPECT_TRUE(output->IsDefault());
  EXPECT_EQ(block.GetFloat(Param(block, "blend")), 1.0f);
  EXPECT_EQ(block.GetInt(Param(block, "redOperation")), 1);
  EXPECT_EQ(block.GetInt(Param(block, "map2Enabled")), 1);
  EXPECT_EQ(block.NumKeys(Param(block, "inputGamma")), 0);
  ExpectStartingColors(block);
}

// A clone must be independent: equal values, but its own block, texture output and sub-map. Each
// is checked for a different address as well as for equal contents.
TEST_F(MapLifecycleTest, CloneCopiesBlockOutputAndOccupiedSlotsOnly) {
  HostPtr<Texmap> map = CreateMap();
  ASSERT_NE(map, nullptr);
  IParamBlock2& block = Block(*map);
  auto* subMap = new ConstantTexmap(AColor(0.2f, 0.4f, 0.6f, 0.8f));
  // Only the middle slot is filled. The clone must have its sub-map in slot 1 again with 0 and 2
  // empty, which would fail if occupied slots were packed together or counted wrongly.
  map->SetSubTexmap(1, subMap);
  map->SetName("Grade");
  block.SetValue(Param(block, "greenSource"), 0, 1);
  block.SetValue(Param(block, "hueOffsetMaster"), 0, 0.125f);
  dynamic_cast<TextureOutput*>(map->GetReference(0))->SetRGBLevel(0.5f);

  // The host's cloning returns a general reference target. A null result and an object of another
  // class both become null in the cast, and the next assertion stops the test for either.
  HostPtr<Texmap> clone(dynamic_cast<Texmap*>(CloneRefHierarchy(map.get())));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->ClassID(), map->ClassID());
  EXPECT_EQ(clone->GetName(), "Grade");

  EXPECT_EQ(clone->GetSubTexmap(0), nullptr);
  EXPECT_EQ(clone->GetSubTexmap(2), nullptr);
  auto* clonedSubMap = dynamic_cast<ConstantTexmap*>(clone->GetSubTexmap(1));
  ASSERT_NE(clonedSubMap, nullptr);
  EXPECT_NE(clonedSubMap, subMap);
  EXPECT_TRUE(SameColor(clonedSubMap->GetColor(), subMap->GetColor()));

  IParamBlock2& clonedBlock = Block(*clone);
  EXPECT_NE(&clonedBlock, &block);
  EXPECT_EQ(clonedBlock.GetOwner(), clone.get());
  // Compares the raw stored fields, integer and three floats, for every parameter whatever its
  // type. One loop then covers parameters that the test did not set, and new ones added later.
  for (int index = 0; index < block.NumParams(); ++index) {
    // Index and ID are not interchangeable: index 15 holds ID 16 and index 16 holds ID 15. The
    // index has to be converted before either block is asked.
    const ParamID id = block.IndextoID(index);
    const IParamBlock2::StoredValue* a = block.GetStoredValue(id);
    const IParamBlock2::StoredValue* b = clonedBlock.GetStoredValue(id);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->i, b->i) << id;
    EXPECT_EQ(a->f[0], b->f[0]) << id;
    EXPECT_EQ(a->f[1], b->f[1]) << id;
    EXPECT_EQ(a->f[2], b->f[2]) << id;
  }
  auto* clonedOutput = dynamic_cast<TextureOutput*>(clone->GetReference(0));
  ASSERT_NE(clonedOutput, nullptr);
  EXPECT_NE(clonedOutput, map->GetReference(0));
  EXPECT_EQ(clonedOutput->GetRGBLevel(), 0.5f);
  // The clone's block must lead to the clone's own output. If it still led to the original's, an
  // edit made through one map would change the other.
  EXPECT_EQ(clonedBlock.GetReferenceTarget(Param(clonedBlock, "output")), clonedOutput);
}

// Shading reads a record filled by Update, not the block. The clone is made while the two
// disagree: its block holds 0.9 but its record still holds the original's 0.2, 0.4, 0.6.
TEST_F(MapLifecycleTest, CloneCarriesTheCachedSettingsUntilItsOwnUpdate) {
  HostPtr<Texmap> map = CreateMap();
  ASSERT_NE(map, nullptr);
  IParamBlock2& block = Block(*map);
  block.SetValue(Param(block, "color1"), 0, Color(0.2f, 0.4f, 0.6f));
  Interval valid = FOREVER;
  map->Update(0, valid);
  // A later change reaches neither the original's record nor the clone's until they update.
  block.SetValue(Param(block, "color1"), 0, Color(0.9f, 0.9f, 0.9f));
  HostPtr<Texmap> clone(dynamic_cast<Texmap*>(CloneRefHierarchy(map.get())));
  ASSERT_NE(clone, nullptr);
  ShadeContext sc;
  // With default settings and no sub-maps the result is color1 with alpha 1, so the shaded colour
  // tells directly which color1 the record holds.
  EXPECT_TRUE(SameColor(clone->EvalColor(sc), AColor(0.2f, 0.4f, 0.6f, 1.0f)));
  clone->Update(0, valid);
  EXPECT_TRUE(SameColor(clone->EvalColor(sc), AColor(0.9f, 0.9f, 0.9f, 1.0f)));
}

// A clone shades as its original, bit for bit, before it is ever updated: it carries the prepared grade as well
// as the record, under a grade where every stage acts (so a default grade in the clone would show).
TEST_F(MapLifecycleTest, CloneShadesAsItsOriginalBeforeAnyUpdate) {
  // The coordinates are sixteenths, so red and green run from 0 to 0.9375 and blue, 1 - fx * fy,
  // from 1 down to about 0.121. That gives 256 different inputs to the grade.
  constexpr int kSide = 16;
  std::vector<float> rgba;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const float fx = static_cast<float>(x) / kSide;
      const float fy = static_cast<float>(y) / kSide;
      rgba.insert(rgba.end(), {fx, fy, 1.0f - fx * fy, 1.0f});
    }
  }
  HostPtr<Texmap> map = CreateMap();
  // The control map: the same picture with default settings. Comparing with it shows that the
  // active settings really change the pixels.
  HostPtr<Texmap> defaults = CreateMap();
  ASSERT_NE(map, nullptr);
  ASSERT_NE(defaults, nullptr);
  // Each map gets an image object of its own with the same pixels, so any difference between the
  // two results comes from the settings alone.
  for (Texmap* m : {map.get(), defaults.get()}) {
    auto* image = new ImageTexmap;
    ASSERT_TRUE(image->SetImage(kSide, kSide, rgba));
    m->SetSubTexmap(0, image);
  }
  IParamBlock2& block = Block(*map);
  for (const auto& setting : huewright::testing::kEveryStageActive) {
    block.SetValue(Param(block, setting.name), 0, setting.value);
  }
  Interval valid = FOREVER;
  map->Update(0, valid);
  defaults->Update(0, valid);
  // Cloned after the original's update and deliberately not updated itself, so whatever the clone
  // shades with must have been carried over by the cloning.
  HostPtr<Texmap> clone(dynamic_cast<Texmap*>(CloneRefHierarchy(map.get())));
  ASSERT_NE(clone, nullptr);
  int differFromDefaults = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      ShadeContext sc = MakePixelShadeContext(x, y, kSide, kSide);
      const AColor original = map->EvalColor(sc);
      // An assertion, so that a wrong clone stops at its first bad pixel instead of reporting up
      // to 256 of them.
      ASSERT_TRUE(SameColor(clone->EvalColor(sc), original)) << x << ", " << y;
      if (!SameColor(defaults->EvalColor(sc), original)) ++differFromDefaults;
    }
  }
  // All 256 pixels must differ from the default grade. A pixel that looked the same under both
  // could not reveal a clone that had fallen back to defaults.
  EXPECT_EQ(differFromDefaults, kSide * kSide);
}

// Animation switched on for one scope, and off again however the scope ends.
struct AnimationOn {
  AnimationOn() { AnimateOn(); }
  ~AnimationOn() { AnimateOff(); }
  // Not copyable, because the destructor of a copy would switch animation off a second time,
  // possibly while the first object's scope is still running.
  AnimationOn(const AnimationOn&) = delete;
  AnimationOn& operator=(const AnimationOn&) = delete;
};

// Covers both places where starting colours are written, construction and reset, with animation
// on. Written as ordinary edits there, the animatable ones could become keys, and a new map would
// start out animated.
TEST_F(MapLifecycleTest, StartingColorsAreNeverKeyedWhileAnimating) {
  // Declared outside the inner scope so that the map outlives it. The checks below then run with
  // animation off again.
  HostPtr<Texmap> map;
  {
    AnimationOn animating;
    map = CreateMap();
    ASSERT_NE(map, nullptr);
    // An edit at time 30 while animating gives the reset animation on color2 to remove, besides
    // the colours it has to write back.
    Block(*map).SetValue(Param(Block(*map), "color2"), 30, Color(0.5f, 0.5f, 0.5f));
    map->Reset();
  }
  IParamBlock2& block = Block(*map);
  for (const char* name : {"color1", "color2", "color3", "masterTint", "lowTint", "midTint", "highlightTint"}) {
    EXPECT_EQ(block.NumKeys(Param(block, name)), 0) << name;
  }
  ExpectStartingColors(block);
  // Without keys a later edit with animation off sets the value itself, at every time.
  const ParamID color1 = Param(block, "color1");
  block.SetValue(color1, 50, Color(0.2f, 0.3f, 0.4f));
  EXPECT_EQ(block.NumKeys(color1), 0);
  // Set at time 50 but read at time 0: without keys there is one value for all times, so both
  // times must agree.
  EXPECT_TRUE(SameColor(block.GetColor(color1, 0), Color(0.2f, 0.3f, 0.4f)));
}

// Reset has to put the starting colours and the enable switches into the shading record as well as
// the block, since the host may shade before the next Update.
TEST_F(MapLifecycleTest, ResetPutsStartingColorsAndEnablesIntoTheRecordBeforeAnyUpdate) {
  HostPtr<Texmap> map = CreateMap();
  ASSERT_NE(map, nullptr);
  IParamBlock2& block = Block(*map);
  // Blend 0 returns the background exactly, so shading shows the record's color1 and map1Enabled.
  block.SetValue(Param(block, "blend"), 0, 0.0f);
  block.SetValue(Param(block, "color1"), 0, Color(0.3f, 0.3f, 0.3f));
  block.SetValue(Param(block, "map1Enabled"), 0, 0);
  Interval valid = FOREVER;
  map->Update(0, valid);
  ShadeContext sc;
  // Confirms that the record really holds the changed colour first. Without this, the red found
  // after the reset would prove nothing.
  ASSERT_TRUE(SameColor(map->EvalColor(sc), AColor(0.3f, 0.3f, 0.3f, 1.0f)));

  // The block goes back to blend 1, but the record keeps the last update's blend 0 until the next update.
  map->Reset();
  EXPECT_TRUE(SameColor(map->EvalColor(sc), AColor(kRed, 1.0f)));
  map->SetSubTexmap(0, new ConstantTexmap(AColor(0.1f, 0.2f, 0.3f, 0.4f)));
  // No Update has run since the sub-map was set. With map1Enabled still 0 in the record the result
  // would stay red with alpha 1; the sub-map's colour and its alpha 0.4 show that the switch is
  // back on.
  EXPECT_TRUE(SameColor(map->EvalColor(sc), AColor(0.1f, 0.2f, 0.3f, 0.4f))) << "the record's map1Enabled is 1 again";
}

// Stops failing host allocations however the scope ends.
struct AllocationsFailAfter {
  // The budget is the number of allocations that still succeed: 0 fails the very first one, and 2
  // lets two through and fails the third.
  explicit AllocationsFailAfter(long allowed) { FailHostAllocationsAfter(allowed); }
  ~AllocationsFailAfter() { StopFailingHostAllocations(); }
  // The destructor of a copy would end the failures while the original's scope still counts on
  // them.
  AllocationsFailAfter(const AllocationsFailAfter&) = delete;
  AllocationsFailAfter& operator=(const AllocationsFailAfter&) = delete;
};

// Whichever allocation of the construction fails (the map, its block, its texture output, a sub-map's copy), the
// host gets null and nothing is left behind; the first budget that suffices gives a whole map.
TEST_F(MapLifecycleTest, CreateAndCloneAnswerNullWhereverTheHostHeapRunsOut) {
  // Built before any budget is set, so only the allocations of the call being tested count against
  // it.
  HostPtr<Texmap> source = CreateMap();
  ASSERT_NE(source, nullptr);
  // The sub-map gives the clone something more to allocate than a plain creation, and lets the
  // last check tell the two ways apart.
  source->SetSubTexmap(1, new ConstantTexmap(AColor(0.2f, 0.4f, 0.6f, 1.0f)));
  using Make = ReferenceTarget* (*)(Texmap&);
  // Lambdas without captures convert to the plain function pointer type, so both ways share one
  // signature. Create has no use for the source map and leaves its argument unnamed.
  const std::vector<std::pair<const char*, Make>> ways = {
      {"Create", [](Texmap&) { return dynamic_cast<ReferenceTarget*>(static_cast<Animatable*>(PrismelDesc()->Create(FALSE))); }},
      {"Clone", [](Texmap& from) { return CloneRefHierarchy(&from); }},
  };
  for (const auto& [name, make] : ways) {
    int failures = 0;
    // The budget grows by one each round, so every allocation in turn is the one that fails. The
    // loop is left at the first budget that gives a map.
    for (long allowed = 0; allowed < 64; ++allowed) {
      const long liveBefore = HostHeapLiveObjects();
      ReferenceTarget* made = nullptr;
      {
        // The budget covers the call alone. It ends with this scope, so the checks and the
        // clean-up below can allocate normally.
        AllocationsFailAfter budget(allowed);
        EXPECT_NO_THROW(made = make(*source)) << name << " with " << allowed << " allocations";
      }
      if (made == nullptr) {
        ++failures;
        // A failed attempt must release whatever it had already built, so the count of live
        // objects returns to its value before the call.
        EXPECT_EQ(HostHeapLiveObjects(), liveBefore) << name << " with " << allowed << " allocations";
        continue;
      }
      // Takes over the new map, so it is released when the loop is left.
      HostPtr<Texmap> map(dynamic_cast<Texmap*>(made));
      ASSERT_NE(map, nullptr) << name;
      EXPECT_NE(map->GetParamBlock(0), nullptr) << name;
      EXPECT_NE(dynamic_cast<TextureOutput*>(map->GetReference(0)), nullptr) << name;
      EXPECT_EQ(map->GetSubTexmap(1) != nullptr, std::string(name) == "Clone") << name;
      break;
    }
    EXPECT_GE(failures, 3) << name << ": the map, its block and its texture output each ran out once";
  }
}

// A map with its panel open; closed at the end of the test.
struct OpenPanel {
  // Declare the panel after its map. Locals are destroyed in reverse order, so the panel then
  // closes while the map it shows still exists.
  explicit OpenPanel(Texmap& map) {
    IMtlParams editor;
    dialog = dynamic_cast<IAutoMParamDlg*>(map.CreateParamDlg(nullptr, &editor));
    // The window stays null when no panel or no parameter map was made, so a test that needs it
    // asserts on the window first.
    if (dialog != nullptr && dialog->GetMap() != nullptr) window = dialog->GetMap()->GetHWnd();
  }
  ~OpenPanel() {
    if (dialog != nullptr) dialog->DeleteThis();
  }
  OpenPanel(const OpenPanel&) = delete;
  OpenPanel& operator=(const OpenPanel&) = delete;
  // The texture-output panel is taken to be the last of the sub-dialogs. The dialog itself must
  // not be null here, so callers assert that before asking.
  ParamDlg* OutputDialog() const { return dialog->NumDlgs() > 0 ? dialog->GetDlg(dialog->NumDlgs() - 1) : nullptr; }

  IAutoMParamDlg* dialog = nullptr;
  HWND window = nullptr;
};

// Tries wrong sender, wrong message and then the right pair, while the block holds 0.25 and the
// panel still shows 0.5. A refresh at the wrong moment would show up as 0.25 too early.
TEST_F(MapLifecycleTest, BlockChangesRefreshTheirControlOtherMessagesNothing) {
  HostPtr<Texmap> map = CreateMap();
  ASSERT_NE(map, nullptr);
  IParamBlock2& block = Block(*map);
  OpenPanel panel(*map);
  ASSERT_NE(panel.window, nullptr);
  const ParamID blend = Param(block, "blend");

  // A script's write shows in the panel.
  block.SetValue(blend, 0, 0.5f);
  EXPECT_EQ(PanelSpinnerValue(panel.window, 1007), 0.5f);

  // The value changes silently; only a change message from the block brings it to the panel.
  IParamBlock2::StoredValue silent = *block.GetStoredValue(blend);
  // A float parameter keeps its value in the first float field, so this changes the blend and
  // leaves the rest of the stored record as it was.
  silent.f[0] = 0.25f;
  ASSERT_TRUE(block.RestoreStoredValue(blend, silent));
  PartID part = PART_ALL;
  EXPECT_EQ(map->NotifyRefChanged(FOREVER, map->GetReference(0), part, REFMSG_CHANGE), REF_SUCCEED);
  EXPECT_EQ(PanelSpinnerValue(panel.window, 1007), 0.5f) << "a change of the texture output refreshes nothing";
  // The message is only sent by hand. The block stays alive, so it can still be named as the
  // sender of the next one.
  EXPECT_EQ(map->NotifyRefChanged(FOREVER, &block, part, REFMSG_TARGET_DELETED), REF_SUCCEED);
  EXPECT_EQ(PanelSpinnerValue(panel.window, 1007), 0.5f) << "another message from the block refreshes nothing";
  EXPECT_EQ(map->NotifyRefChanged(FOREVER, &block, part, REFMSG_CHANGE), REF_SUCCEED);
  EXPECT_EQ(PanelSpinnerValue(panel.window, 1007), 0.25f);
}

TEST_F(MapLifecycleTest, PanelCarriesTheRolloutAndTheOutputPanelOfTheLatestMap) {
  HostPtr<Texmap> first = CreateMap();
  HostPtr<Texmap> second = CreateMap();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // With no panel given there is nothing to take over, and the answer is false.
  EXPECT_FALSE(first->SetDlgThing(nullptr));
  {
    OpenPanel firstPanel(*first);
    ASSERT_NE(firstPanel.dialog, nullptr);
    EXPECT_EQ(firstPanel.dialog->GetMap()->GetParamBlock(), first->GetParamBlock(0));
    ParamDlg* firstOutput = firstPanel.OutputDialog();
    ASSERT_NE(firstOutput, nullptr);
    EXPECT_EQ(firstOutput->GetThing(), first->GetReference(0));
    // Handing a map the panel that already shows its output is accepted and changes nothing.
    EXPECT_TRUE(first->SetDlgThing(firstOutput));
    EXPECT_EQ(firstOutput->GetThing(), first->GetReference(0));
    EXPECT_FALSE(first->SetDlgThing(firstPanel.dialog)) << "only the texture-output panel is taken";

    // Opened while the first panel is still open. From here on the second panel's output dialog is
    // the current one, and the first one is refused although it still exists.
    OpenPanel secondPanel(*second);
    ASSERT_NE(secondPanel.dialog, nullptr);
    EXPECT_FALSE(first->SetDlgThing(firstOutput)) << "the older map's output panel is no longer the one";
    ParamDlg* secondOutput = secondPanel.OutputDialog();
    // The editor switching the latest output panel over to the first map.
    EXPECT_TRUE(first->SetDlgThing(secondOutput));
    EXPECT_EQ(secondOutput->GetThing(), first->GetReference(0));
  }
  // Both panels were closed at the end of the scope, the second before the first. No parameter map
  // may remain open after them.
  EXPECT_EQ(OpenParamMapCount(), 0);
}

}  // namespace
}  // namespace plugin_test
