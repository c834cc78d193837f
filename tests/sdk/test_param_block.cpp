/*
 * Tests a parameter block through the map that owns it: defaults, lookup, reads and writes, keys,
 * reset and clone. The fixture gives each test a new TestMap, takes the block from it and empties
 * the call log of the accessor that the whole plug-in shares, so a test starts from the defaults
 * and counts its own accessor calls. Deleting the map at the end has to release the block and the
 * maps attached to it, which the heap balance confirms. The last test stands outside the fixture
 * because it adds a second description to the shared class descriptor.
 */
#include <gtest/gtest.h>

#include "sdk/stand_in_texmaps.h"
#include "sdk_test_plugin.h"

namespace {

using namespace sdktest;

// The balance member is constructed with the fixture, before SetUp creates the map, so the map and
// its block fall inside the span it measures. TearDown therefore has to delete the map before it
// asks for the count.
class ParamBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    map = new TestMap();
    block = map->pblock;
    // Cleared after the map is built, so accessor calls made during construction do not shift the
    // indices the tests use.
    Plugin().accessor.calls.clear();
  }
  void TearDown() override {
    // The animate switch is set by free functions and not on the map, so a test that left it on
    // would make writes in the next test set keys.
    AnimateOff();
    map->DeleteThis();
    EXPECT_EQ(balance.Leaked(), 0);
  }
  HeapBalance balance;
  TestMap* map = nullptr;
  IParamBlock2* block = nullptr;
};

TEST_F(ParamBlockTest, AutoBlockHoldsTheDefaultsAsTheOwnersReference) {
  ASSERT_NE(block, nullptr);
  // The block sits in reference slot 1 of the map; the first sub-map follows in slot 2, as the
  // test of the owner's references shows.
  EXPECT_EQ(map->HostReference(1), block);
  EXPECT_EQ(block->GetOwner(), map);
  EXPECT_EQ(block->GetDesc(), Plugin().desc);
  EXPECT_EQ(block->ID(), 0);
  // Nine parameters have the indices 0 to 8; the lookup test finds kSpare at 8, the last one.
  EXPECT_EQ(block->NumParams(), 9);
  EXPECT_EQ(block->GetFloat(kStrength), 0.5f);
  EXPECT_EQ(block->GetColor(kTint), Color(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(block->GetInt(kMode), 1);
  EXPECT_EQ(block->GetInt(kEnabled), 1);
  EXPECT_EQ(block->GetInt(kCount), 3);
  EXPECT_EQ(block->GetTexmap(kMapA), nullptr);
  EXPECT_EQ(block->GetReferenceTarget(kOutput), map->texout);
}

TEST_F(ParamBlockTest, LookupByInternalName) {
  EXPECT_EQ(block->FindParamByName("tint"), kTint);
  EXPECT_EQ(block->FindParamByName("spare"), kSpare);
  // Names are compared with their case. Unknown names, a null name and unknown IDs give -1 instead
  // of an error.
  EXPECT_EQ(block->FindParamByName("Tint"), -1);
  EXPECT_EQ(block->FindParamByName("nothing"), -1);
  EXPECT_EQ(block->FindParamByName(nullptr), -1);
  EXPECT_EQ(Plugin().desc->NameToID("count"), kCount);
  EXPECT_EQ(block->IDtoIndex(kSpare), 8);
  EXPECT_EQ(block->IndextoID(2), kMode);
  EXPECT_EQ(block->IDtoIndex(99), -1);
}

TEST_F(ParamBlockTest, EveryReadAndWriteOfAnAttachedParameterPassesTheAccessor) {
  // This is the live log, so the indices below run on through the test: three reads fill 0 to 2,
  // then two writes fill 3 and 4.
  auto& calls = Plugin().accessor.calls;
  block->GetFloat(kStrength, 5);
  Interval valid = FOREVER;
  float f = 0.0f;
  block->GetValue(kStrength, 5, f, valid);
  block->GetInt(kMode);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_FALSE(calls[0].isSet);
  EXPECT_EQ(calls[0].floatValue, 0.5f);
  EXPECT_EQ(calls[2].id, kMode);

  block->SetValue(kStrength, 0, 0.25f);
  block->SetValue(kMode, 0, 7);
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_TRUE(calls[3].isSet);
  EXPECT_EQ(calls[3].floatValue, 0.25f);
  EXPECT_TRUE(calls[4].isSet);
  EXPECT_EQ(calls[4].intValue, 7) << "the accessor sees the value before the block stores it";
  // The write passes 7, the log shows 7 and the block holds 2. The accessor can thus change the
  // value on its way in, and callers must not expect to read back what they wrote.
  EXPECT_EQ(block->GetStoredValue(kMode)->i, 2) << "what the accessor's Set made of it is stored";

  calls.clear();
  block->GetColor(kTint);
  block->SetValue(kTint, 0, Color(1, 1, 1));
  EXPECT_TRUE(calls.empty()) << "parameters without an accessor do not reach it";
}

TEST_F(ParamBlockTest, AWriteStoresThenTellsTheOwnerWhichParameterChanged) {
  // Taken as a baseline because building the map may already have sent change messages.
  const int before = map->changeMessages;
  EXPECT_TRUE(block->SetValue(kTint, 0, Color(0.5f, 0.6f, 0.7f)));
  EXPECT_EQ(map->changeMessages, before + 1);
  EXPECT_EQ(block->LastNotifyParamID(), kTint);
  EXPECT_EQ(block->GetColor(kTint), Color(0.5f, 0.6f, 0.7f));
  EXPECT_TRUE(block->SetValue(kCount, 0, 25));
  EXPECT_EQ(block->GetInt(kCount), 25) << "ranges limit the panel, not code";
  EXPECT_EQ(block->LastNotifyParamID(), kCount);
  EXPECT_TRUE(block->SetValue(kEnabled, 0, 5));
  // A non-zero value written to this parameter reads back as 1: the 5 is normalised, not kept.
  EXPECT_EQ(block->GetInt(kEnabled), 1);
  EXPECT_FALSE(block->SetValue(42, 0, 1.0f)) << "unknown ID";
  EXPECT_FALSE(block->SetValue(kTint, 0, 1.0f)) << "a float is no colour";
  // Three writes succeeded (kTint, kCount, kEnabled) and two were refused, so the count is three
  // up: a refused write sends no message.
  EXPECT_EQ(map->changeMessages, before + 3);
}

TEST_F(ParamBlockTest, OwnersReferenceParametersMirrorTheOwnersReferences) {
  auto* first = new ConstantTexmap(AColor(1, 0, 0));
  ASSERT_TRUE(block->SetValue(kMapA, 0, static_cast<Texmap*>(first)));
  EXPECT_EQ(map->subMaps[0], first);
  EXPECT_EQ(map->HostReference(2), first);
  EXPECT_EQ(block->LastNotifyParamID(), kMapA);

  auto* second = new ConstantTexmap(AColor(0, 1, 0));
  // The first map is not deleted by hand. It loses its last dependent here and has to go with it,
  // or the balance in TearDown would be off.
  map->SetSubTexmap(0, second);  // the owner changes its reference itself
  EXPECT_EQ(block->GetTexmap(kMapA), second) << "reads follow the owner's reference";
  EXPECT_EQ(block->GetReferenceTarget(kOutput), map->texout);

  auto* notAMap = GetNewDefaultTextureOutput();
  EXPECT_FALSE(block->SetValue(kMapB, 0, static_cast<ReferenceTarget*>(notAMap)));
  EXPECT_EQ(map->subMaps[1], nullptr);
  // The refused write took no reference, so the object still belongs to the test.
  notAMap->DeleteThis();
}

TEST_F(ParamBlockTest, AMapParameterOfTheBlockIsTheBlocksOwnReference) {
  auto* spare = new ConstantTexmap();
  ASSERT_TRUE(block->SetValue(kSpare, 0, static_cast<Texmap*>(spare)));
  EXPECT_EQ(block->GetTexmap(kSpare), spare);
  // The block numbers its reference slots by parameter index, not by ID, hence the conversion.
  EXPECT_EQ(block->HostReference(block->IDtoIndex(kSpare)), spare);
  EXPECT_EQ(spare->GetDependent(0), block);
  // Deleting the map in TearDown deletes the block and with it this map; the heap balance checks it.
}

TEST_F(ParamBlockTest, ConstantParametersLeaveTheIntervalAlone) {
  Interval valid(0, 1000);
  float f = 0.0f;
  int i = 0;
  Color c;
  // A read narrows the interval it is given and does not overwrite it. A constant value holds at
  // any time, so 0 to 1000 comes back unchanged after three reads.
  block->GetValue(kStrength, 500, f, valid);
  block->GetValue(kMode, 500, i, valid);
  block->GetValue(kTint, 500, c, valid);
  EXPECT_EQ(valid, Interval(0, 1000));
}

TEST_F(ParamBlockTest, KeyedValuesInterpolateAndNarrowValidityToWhereTheyCannotChange) {
  block->SetKey(kStrength, 0, 0.0f);
  block->SetKey(kStrength, 100, 1.0f);
  ASSERT_EQ(block->NumKeys(kStrength), 2);
  struct Case {
    TimeValue t;
    float value;
    Interval validity;
  };
  // Outside the keys the end value holds, so validity runs from the outermost key, that key
  // included, to infinity. Between keys of different value it is the one moment asked for: at 25
  // the value is 0 + 25/100 * 1 = 0.25, valid from 25 to 25.
  const Case cases[] = {
      {-10, 0.0f, Interval(TIME_NegInfinity, 0)},
      {0, 0.0f, Interval(TIME_NegInfinity, 0)},
      {25, 0.25f, Interval(25, 25)},
      {50, 0.5f, Interval(50, 50)},
      {100, 1.0f, Interval(100, TIME_PosInfinity)},
      {400, 1.0f, Interval(100, TIME_PosInfinity)},
  };
  for (const Case& c : cases) {
    Interval valid = FOREVER;
    float f = -1.0f;
    ASSERT_TRUE(block->GetValue(kStrength, c.t, f, valid));
    EXPECT_EQ(f, c.value) << "t=" << c.t;
    EXPECT_EQ(valid, c.validity) << "t=" << c.t;
  }
  Interval narrow(40, 60);
  float f = 0.0f;
  block->GetValue(kStrength, 50, f, narrow);
  // The result is the intersection of the caller's 40 to 60 with the single moment 50.
  EXPECT_EQ(narrow, Interval(50, 50));
}

TEST_F(ParamBlockTest, ARunOfEqualKeysHoldsItsValueAcrossTheRun) {
  block->SetKey(kStrength, 0, 0.3f);
  block->SetKey(kStrength, 100, 0.3f);
  block->SetKey(kStrength, 200, 0.9f);
  struct Case {
    TimeValue t;
    Interval validity;
  };
  // The keys at 0 and 100 are equal, so the value holds from the infinite past up to 100
  // inclusive. It moves between 100 and 200, where 150 is valid for itself alone, and holds again
  // from 200 on.
  const Case cases[] = {
      {-5, Interval(TIME_NegInfinity, 100)},
      {50, Interval(TIME_NegInfinity, 100)},
      {100, Interval(TIME_NegInfinity, 100)},
      {150, Interval(150, 150)},
      {200, Interval(200, TIME_PosInfinity)},
  };
  for (const Case& c : cases) {
    Interval valid = FOREVER;
    float f = 0.0f;
    block->GetValue(kStrength, c.t, f, valid);
    EXPECT_EQ(valid, c.validity) << "t=" << c.t;
  }
}

TEST_F(ParamBlockTest, ColorKeysInterpolatePerComponent) {
  block->SetKey(kTint, 0, Color(0.0f, 1.0f, 0.5f));
  block->SetKey(kTint, 10, Color(1.0f, 0.0f, 0.5f));
  Interval valid = FOREVER;
  Color c;
  block->GetValue(kTint, 5, c, valid);
  EXPECT_EQ(c, Color(0.5f, 0.5f, 0.5f));
  // Blue is 0.5 at both keys, but red and green move, and the interval covers the colour as a
  // whole.
  EXPECT_EQ(valid, Interval(5, 5));
}

TEST_F(ParamBlockTest, WritesWhileAnimatingSetKeysOnAnimatableNumbersOnly) {
  AnimateOn();
  EXPECT_TRUE(Animating());
  block->SetValue(kStrength, 10, 0.2f);
  block->SetValue(kStrength, 20, 0.4f);
  block->SetValue(kStrength, 20, 0.6f);  // same time: the key moves
  block->SetValue(kTint, 30, Color(1, 0, 0));
  block->SetValue(kMode, 30, 2);
  AnimateOff();
  EXPECT_EQ(block->NumKeys(kStrength), 2);
  EXPECT_EQ(block->GetKeyTime(kStrength, 1), 20);
  EXPECT_EQ(block->GetFloat(kStrength, 20), 0.6f);
  EXPECT_EQ(block->NumKeys(kTint), 1);
  EXPECT_EQ(block->NumKeys(kMode), 0);
  // The value was written at time 30 but made no key, so it applies at time 0 as well.
  EXPECT_EQ(block->GetInt(kMode, 0), 2);
  // Outside animation a write to an animated parameter still sets its value at that time.
  block->SetValue(kStrength, 15, 0.9f);
  // The keys at 10 and 20 are joined by a third at 15.
  EXPECT_EQ(block->NumKeys(kStrength), 3);
  EXPECT_EQ(block->GetFloat(kStrength, 15), 0.9f);
  block->SetKey(kMode, 5, 1.0f);
  EXPECT_EQ(block->NumKeys(kMode), 0) << "not animatable";
}

TEST_F(ParamBlockTest, ResetReturnsValuesToDefaultsAndKeepsReferences) {
  auto* sub = new ConstantTexmap();
  map->SetSubTexmap(1, sub);
  block->SetValue(kTint, 0, Color(1, 1, 1));
  block->SetKey(kStrength, 10, 0.9f);
  block->SetValue(kMode, 0, 0);
  // The writes above passed the accessor too; clearing here leaves the calls that follow, Reset's
  // among them.
  Plugin().accessor.calls.clear();
  Plugin().cd->Reset(map);
  EXPECT_EQ(map->pblock, block) << "the same block";
  EXPECT_EQ(block->GetColor(kTint), Color(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(block->NumKeys(kStrength), 0);
  EXPECT_EQ(block->GetFloat(kStrength, 10), 0.5f);
  EXPECT_EQ(block->GetInt(kMode), 1);
  EXPECT_EQ(map->subMaps[1], sub);
  int sets = 0;
  // Only sets are counted, since the GetFloat and GetInt checks above have logged reads. The two
  // are kStrength and kMode.
  for (const AccessorCall& call : Plugin().accessor.calls) sets += call.isSet ? 1 : 0;
  EXPECT_EQ(sets, 2) << "set handlers run for the two attached parameters";
}

TEST_F(ParamBlockTest, CloneCopiesValuesKeysAndOwnReferences) {
  block->SetKey(kStrength, 0, 0.1f);
  block->SetKey(kStrength, 50, 0.7f);
  block->SetValue(kMode, 0, 2);
  block->SetValue(kSpare, 0, static_cast<Texmap*>(new ConstantTexmap(AColor(0.3f, 0.3f, 0.3f))));
  RemapDir remap;
  auto* copy = dynamic_cast<IParamBlock2*>(block->Clone(remap));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, block);
  EXPECT_EQ(copy->GetOwner(), nullptr) << "the owner is whoever installs it";
  EXPECT_EQ(copy->NumKeys(kStrength), 2);
  // Time 25 lies midway between the keys 0.1 and 0.7. Comparing with the original's own reading
  // avoids a literal that rounding could miss.
  EXPECT_EQ(copy->GetFloat(kStrength, 25), block->GetFloat(kStrength, 25));
  EXPECT_EQ(copy->GetInt(kMode), 2);
  auto* copiedSpare = dynamic_cast<ConstantTexmap*>(copy->GetTexmap(kSpare));
  ASSERT_NE(copiedSpare, nullptr);
  EXPECT_NE(copiedSpare, block->GetTexmap(kSpare));
  EXPECT_EQ(copiedSpare->GetColor(), AColor(0.3f, 0.3f, 0.3f));
  // The copy has no owner and TearDown deletes just the map, so the copy has to be deleted here,
  // taking its copied map with it.
  copy->DeleteThis();
}

TEST(ClassDescTest, MakesBlocksOnlyForAutoConstructDescriptionsAndFindsThemById) {
  HeapBalance balance;
  // The descriptor is shared with the other tests, so the extra description must be destroyed
  // before this test ends.
  TestMapClassDesc& cd = *Plugin().cd;
  EXPECT_EQ(cd.NumParamBlockDescs(), 1);
  EXPECT_EQ(cd.GetParamBlockDescByID(0), Plugin().desc);
  EXPECT_EQ(cd.GetParamBlockDescByID(7), nullptr);
  EXPECT_EQ(cd.GetParamBlockDesc(1), nullptr);
  {
    // A second, hand-made description that is not auto-constructed.
    ParamBlockDesc2 extra(7, "extra", 0, &cd, 0, 3, 0, 0, 0, 0, nullptr,
                          {{.id = 0, .internalName = "x", .type = TYPE_FLOAT}});
    // Constructing the description with &cd was enough to add it to the class; no separate call
    // registers it.
    EXPECT_EQ(cd.NumParamBlockDescs(), 2);
    auto* map = new TestMap();
    EXPECT_EQ(map->subMaps[1], nullptr) << "no block was made for the other description";
    EXPECT_EQ(FindParamBlockOfDesc(map, &extra), nullptr);
    EXPECT_EQ(FindParamBlockOfDesc(map, Plugin().desc), map->pblock);
    map->DeleteThis();
  }
  EXPECT_EQ(cd.NumParamBlockDescs(), 1) << "a description leaves its class when it goes";
  EXPECT_EQ(balance.Leaked(), 0);
}

}  // namespace
