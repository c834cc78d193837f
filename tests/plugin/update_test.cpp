// Update copies the block's values at a time into the map's shading record and narrows the caller's interval.

#include "tests/plugin/plugin_support.h"

namespace plugin_test {
namespace {

// Checks what Update leaves behind in two places, the interval passed in by the caller and the
// record that shading reads. Most tests change the block, call Update at some time and then
// evaluate the map through Shade, which never calls Update itself. With blend at 0 the result is
// color1 as last recorded, so a stale or missing copy shows directly in the returned colour. The
// interval tests use the block's own GetValue, or the intervals given to counting sub-maps, as the
// expected answer.
class UpdateTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    map = CreateMap();
    ASSERT_NE(map, nullptr);
    // Blend 0 returns the background exactly, so shading shows what the record holds for color1.
    ASSERT_TRUE(block().SetValue(Param(block(), "blend"), 0, 0.0f));
  }
  IParamBlock2& block() { return Block(*map); }
  AColor Shade(TimeValue t = 0) {
    ShadeContext sc;
    sc.SetTime(t);
    return map->EvalColor(sc);
  }
  HostPtr<Texmap> map;
};

TEST_F(UpdateTest, IntervalUnchangedWithoutAnimation) {
  // The last interval is the single instant -5 and does not contain the update time 20. It must
  // come back untouched too, since nothing here is animated.
  for (Interval given : {FOREVER, Interval(10, 50), Interval(-5, -5)}) {
    Interval valid = given;
    map->Update(20, valid);
    EXPECT_EQ(valid, given);
  }
}

TEST_F(UpdateTest, AnimatedParameterNarrowsTheIntervalToItsOwnValidity) {
  const ParamID blend = Param(block(), "blend");
  block().SetKey(blend, 0, 0.0f);
  block().SetKey(blend, 100, 1.0f);
  // Lists and check boxes cannot be animated and never narrow anything.
  block().SetValue(Param(block(), "redSource"), 0, 2);
  block().SetValue(Param(block(), "globalOperation"), 0, 4);
  // The times lie before the first key, on both keys, between them and after the last one.
  for (TimeValue t : {-50, 0, 50, 100, 200}) {
    Interval expected = FOREVER;
    float value = 0.0f;
    // Starting from FOREVER, GetValue narrows expected to the block's own validity, so the test
    // need not assume how validity is computed.
    block().GetValue(blend, t, value, expected);
    Interval valid = FOREVER;
    map->Update(t, valid);
    EXPECT_EQ(valid, expected) << "t " << t;
    EXPECT_EQ(map->Validity(t), expected) << "t " << t;
  }
  Interval valid = FOREVER;
  map->Update(50, valid);
  EXPECT_NE(valid, FOREVER);
  // Halfway between two differing keys the value is still moving, so the interval holds 50 but
  // cannot reach back to 0.
  EXPECT_TRUE(valid.InInterval(50));
  EXPECT_FALSE(valid.InInterval(0));
}

// Each animatable parameter in turn, alone animated: the update's interval is exactly that parameter's own
// validity, so none of them is read with an interval of its own that is then thrown away.
TEST_F(UpdateTest, EachAnimatedParameterAloneNarrowsTheIntervalToItsValidity) {
  const ParamBlockDesc2& desc = *block().GetDesc();
  int animatable = 0;
  for (int index = 0; index < desc.Count(); ++index) {
    const ParamDef& def = desc.GetParamDefByIndex(index);
    if ((def.flags & P_ANIMATABLE) == 0) continue;
    ++animatable;
    // A new map for each parameter keeps the keys of earlier ones from narrowing the interval as
    // well.
    HostPtr<Texmap> fresh = CreateMap();
    ASSERT_NE(fresh, nullptr);
    IParamBlock2& keyed = Block(*fresh);
    if (def.type == TYPE_FLOAT) {
      // The ends of the range serve as two different key values, so the parameter really changes
      // between the keys.
      keyed.SetKey(def.id, 0, def.rangeLowFloat);
      keyed.SetKey(def.id, 100, def.rangeHighFloat);
    } else {
      keyed.SetKey(def.id, 0, Color(0.0f, 0.0f, 0.0f));
      keyed.SetKey(def.id, 100, Color(1.0f, 1.0f, 1.0f));
    }
    ASSERT_EQ(keyed.NumKeys(def.id), 2) << def.internalName;
    for (TimeValue t : {50, 100}) {
      Interval own = FOREVER;
      Point3 ignored;
      float alsoIgnored = 0.0f;
      if (def.type == TYPE_FLOAT) {
        keyed.GetValue(def.id, t, alsoIgnored, own);
      } else {
        keyed.GetValue(def.id, t, ignored, own);
      }
      // If the parameter's own validity were FOREVER, the comparison below would pass even for an
      // Update that ignored it.
      ASSERT_NE(own, FOREVER) << def.internalName;
      Interval valid = FOREVER;
      fresh->Update(t, valid);
      EXPECT_EQ(valid, own) << def.internalName << " at " << t;
    }
  }
  // The count guards the loop, which would otherwise pass quietly if the animatable flag vanished
  // from a parameter. It has to be changed along with the parameter list.
  EXPECT_EQ(animatable, 3 + 26) << "the three input colours and the 26 floats";
}

TEST_F(UpdateTest, RecordFollowsTheBlockAtTheUpdatesTime) {
  const ParamID color1 = Param(block(), "color1");
  block().SetKey(color1, 0, Color(0.0f, 0.0f, 0.0f));
  block().SetKey(color1, 100, Color(1.0f, 0.5f, 0.25f));
  Interval valid = FOREVER;
  map->Update(50, valid);
  // The expected colour is read from the block at 50, so the test does not depend on the shape of
  // the curve between the keys.
  const Color atHalf = block().GetColor(color1, 50);
  EXPECT_TRUE(SameColor(Shade(50), AColor(atHalf, 1.0f)));
  // Shading at another time still reads the record of the last update.
  EXPECT_TRUE(SameColor(Shade(100), AColor(atHalf, 1.0f)));
  map->Update(100, valid);
  EXPECT_TRUE(SameColor(Shade(100), AColor(1.0f, 0.5f, 0.25f, 1.0f)));
}

TEST_F(UpdateTest, ColorsAreClampedInTheRecordOnly) {
  const ParamID color1 = Param(block(), "color1");
  block().SetValue(color1, 0, Color(1.5f, -0.2f, 0.5f));
  Interval valid = FOREVER;
  map->Update(0, valid);
  // Red 1.5 is cut to 1 and green -0.2 is raised to 0, while blue 0.5 is in range and passes
  // through.
  EXPECT_TRUE(SameColor(Shade(), AColor(1.0f, 0.0f, 0.5f, 1.0f)));
  EXPECT_TRUE(SameColor(block().GetColor(color1), Color(1.5f, -0.2f, 0.5f)));
}

TEST_F(UpdateTest, ChangesReachShadingAtTheNextUpdateOnly) {
  Interval valid = FOREVER;
  map->Update(0, valid);
  block().SetValue(Param(block(), "color1"), 0, Color(0.2f, 0.4f, 0.6f));
  // Shading still gives red, the colour recorded by the first update, although the block already
  // holds the new one.
  EXPECT_TRUE(SameColor(Shade(), AColor(1.0f, 0.0f, 0.0f, 1.0f)));
  map->Update(0, valid);
  const AColor first = Shade();
  EXPECT_TRUE(SameColor(first, AColor(0.2f, 0.4f, 0.6f, 1.0f)));
  map->Update(0, valid);
  EXPECT_TRUE(SameColor(Shade(), first)) << "a second update at the same time changes nothing";
  // Validity updates too.
  block().SetValue(Param(block(), "color1"), 0, Color(0.3f, 0.3f, 0.3f));
  EXPECT_EQ(map->Validity(0), FOREVER);
  EXPECT_TRUE(SameColor(Shade(), AColor(0.3f, 0.3f, 0.3f, 1.0f)));
}

TEST_F(UpdateTest, EveryUpdateReadsTheBlockAgainEvenInsideTheLastValidity) {
  Interval valid = FOREVER;
  map->Update(0, valid);
  // With validity FOREVER, an Update that skipped its work inside the last interval would never
  // read the silent change below.
  ASSERT_EQ(valid, FOREVER);
  // Changed behind the map's back, without any notification: only a fresh read can see it.
  const ParamID color1 = Param(block(), "color1");
  IParamBlock2::StoredValue silent = *block().GetStoredValue(color1);
  silent.f[0] = 0.25f;
  silent.f[1] = 0.5f;
  silent.f[2] = 0.75f;
  ASSERT_TRUE(block().RestoreStoredValue(color1, silent));
  map->Update(0, valid);
  EXPECT_TRUE(SameColor(Shade(), AColor(0.25f, 0.5f, 0.75f, 1.0f)));
}

TEST_F(UpdateTest, EverySubMapIsUpdatedEnabledOrNot) {
  auto* background = new CountingTexmap(AColor(0.1f, 0.1f, 0.1f, 1.0f), Interval(-100, 100));
  auto* foreground = new CountingTexmap(AColor(0.2f, 0.2f, 0.2f, 1.0f), Interval(10, 60));
  map->SetSubTexmap(0, background);
  map->SetSubTexmap(1, foreground);
  // Only the second sub-map is switched off, so the two update counts cover both states in one
  // call.
  block().SetValue(Param(block(), "map2Enabled"), 0, 0);
  Interval valid = FOREVER;
  map->Update(20, valid);
  EXPECT_EQ(background->UpdateCount(), 1);
  EXPECT_EQ(foreground->UpdateCount(), 1) << "a disabled sub-map is brought up to date all the same";
  // The intersection of -100 to 100 and 10 to 60 is 10 to 60, so the disabled sub-map is the one
  // that sets the result.
  EXPECT_EQ(valid, Interval(10, 60)) << "sub-maps narrow the interval";
  EXPECT_EQ(map->Validity(20), Interval(10, 60));
}

}  // namespace
}  // namespace plugin_test
