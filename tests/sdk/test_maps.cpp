#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "sdk/stand_in_texmaps.h"
#include "sdk_test_plugin.h"

namespace {

using sdktest::HeapBalance;

// Compares bytes because == would fail on NaN, which never equals itself, and would accept 0.0 in
// place of -0.0.
bool SameBits(const AColor& a, const AColor& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(TextureOutputTest, FilterIsTheExactIdentityAtTheDefaults) {
  TextureOutput* out = GetNewDefaultTextureOutput();
  EXPECT_TRUE(out->IsDefault());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Values that arithmetic would disturb: even multiplying by 1 and adding 0 turns -0.0 into 0.0,
  // so an identity filter has to hand the input through.
  const AColor inputs[] = {
      {-0.0f, -0.0f, -0.0f, -0.0f}, {nan, 0.5f, -2.0f, 3.0f}, {INFINITY, -INFINITY, 1e-45f, 0.1f},
      {0.2f, 0.4f, 0.6f, 1.0f},
  };
  for (const AColor& c : inputs) {
    EXPECT_TRUE(SameBits(out->Filter(c), c));
    const float f = out->Filter(c.r);
    EXPECT_EQ(std::memcmp(&f, &c.r, sizeof f), 0);
  }
  out->DeleteThis();
}

TEST(TextureOutputTest, SettingsApplyInvertLevelOffsetAmountThenClamp) {
  TextureOutput* out = GetNewDefaultTextureOutput();
  out->SetRGBLevel(2.0f);
  out->SetRGBOffset(0.1f);
  // 0.25 * 2 + 0.1 = 0.6, so the level is applied before the offset.
  EXPECT_EQ(out->Filter(0.25f), 0.6f);
  out->SetInvert(true);
  EXPECT_EQ(out->Filter(0.25f), 1.6f);  // (1 - 0.25) * 2 + 0.1
  out->SetClamp(true);
  // Red gives 1.6 and blue 2.1, both clamped to 1. Green gives (1 - 0.75) * 2 + 0.1 = 0.6. Alpha
  // skips the inversion as well as the scaling.
  EXPECT_EQ(out->Filter(AColor(0.25f, 0.75f, 0.0f, 0.3f)), AColor(1.0f, 0.6f, 1.0f, 0.3f)) << "alpha passes";
  out->Reset();
  EXPECT_TRUE(out->IsDefault());
  // The first argument is a time. Output level and output amount read back as the same value, and
  // after the reset it is the sole factor: 0.5 * 0.5 = 0.25.
  out->SetOutputLevel(0, 0.5f);
  EXPECT_EQ(out->GetOutputLevel(0), 0.5f);
  EXPECT_EQ(out->GetOutputAmount(), 0.5f);
  EXPECT_EQ(out->Filter(0.5f), 0.25f);
  out->DeleteThis();
}

TEST(TextureOutputTest, ConstantInTimeAndOffersItsOwnPanel) {
  // Created before the first allocation, so that everything made below must be deleted again
  // before Leaked is read.
  HeapBalance balance;
  TextureOutput* out = GetNewDefaultTextureOutput();
  Interval valid(10, 20);
  // The interval comes back unchanged because settings that do not vary with time must not narrow
  // the caller's validity.
  out->Update(5, valid);
  EXPECT_EQ(valid, Interval(10, 20));
  EXPECT_EQ(out->Requirements(0), 0UL);
  EXPECT_EQ(out->SuperClassID(), TEXOUTPUT_CLASS_ID);
  ParamDlg* dlg = out->CreateParamDlg(nullptr, nullptr);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->GetThing(), out);
  TextureOutput* other = GetNewDefaultTextureOutput();
  dlg->SetThing(other);
  EXPECT_EQ(dlg->GetThing(), other);
  EXPECT_EQ(dlg->ClassID(), TextureOutput::StandInClassID());
  // The panel goes first, while both outputs it has pointed to are still alive.
  dlg->DeleteThis();
  out->SetRGBLevel(3.0f);
  RemapDir remap;
  // The clone is an object of its own that carries the changed level and needs its own DeleteThis.
  auto* copy = dynamic_cast<TextureOutput*>(remap.CloneRef(out));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetRGBLevel(), 3.0f);
  copy->DeleteThis();
  other->DeleteThis();
  out->DeleteThis();
  EXPECT_EQ(balance.Leaked(), 0);
}

TEST(ConstantTexmapTest, ReturnsItsColorUnclamped) {
  auto* map = new ConstantTexmap(AColor(2.0f, -1.0f, 0.5f, 0.3f));
  ShadeContext sc;
  EXPECT_EQ(map->EvalColor(sc), AColor(2.0f, -1.0f, 0.5f, 0.3f));
  // The mono value is the plain average, (2 - 1 + 0.5) / 3 = 0.5, with the negative channel
  // counted as it is.
  EXPECT_EQ(map->EvalMono(sc), (2.0f + -1.0f + 0.5f) / 3.0f);
  EXPECT_EQ(map->SuperClassID(), TEXMAP_CLASS_ID);
  EXPECT_EQ(static_cast<ISubMap*>(map->GetInterface(I_SUBMAP))->GetRefTarget(), map);
  // Slots count from zero and their display names from one.
  EXPECT_EQ(map->GetSubTexmapTVName(2), "Map #3");
  Matrix3 m;
  map->GetUVTransform(m);
  EXPECT_TRUE(m.IsIdentity());
  map->DeleteThis();
}

TEST(ImageTexmapTest, SamplesTheNearestPixelWithVOneAtTheTopRow) {
  // 2 × 2: top row red, green; bottom row blue, white.
  auto* map = new ImageTexmap();
  ASSERT_TRUE(map->SetImage(2, 2, {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0.5f}));
  struct Case {
    float u, v;
    AColor expected;
  };
  // Coordinates outside 0 to 1 repeat: u = 1.25 samples like 0.25, and -0.25 like 0.75. Exactly
  // 1.0 stays on the last pixel and does not wrap to the first. NaN and infinity sample like 0,
  // which is the bottom left pixel.
  const Case cases[] = {
      {0.25f, 0.75f, {1, 0, 0, 1}},   {0.75f, 0.75f, {0, 1, 0, 1}},    {0.25f, 0.25f, {0, 0, 1, 1}},
      {0.75f, 0.25f, {1, 1, 1, 0.5f}}, {0.0f, 1.0f, {1, 0, 0, 1}},      {1.0f, 0.0f, {1, 1, 1, 0.5f}},
      {1.25f, 0.75f, {1, 0, 0, 1}},   {-0.25f, -0.25f, {0, 1, 0, 1}}, {NAN, INFINITY, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    ShadeContext sc;
    sc.SetUVW(Point3(c.u, c.v, 0.0f));
    EXPECT_EQ(map->EvalColor(sc), c.expected) << "u=" << c.u << " v=" << c.v;
  }
  // The pixel-centre context of a render of the image's own size hits each pixel.
  ShadeContext topRight = MakePixelShadeContext(1, 0, 2, 2);
  EXPECT_EQ(map->EvalColor(topRight), AColor(0, 1, 0, 1));
  EXPECT_EQ(topRight.UVW(), Point3(0.75f, 0.75f, 0.0f));
  map->DeleteThis();
}

TEST(ImageTexmapTest, RefusesMismatchedSizesAndAnswersEmptyWhenEmpty) {
  auto* map = new ImageTexmap();
  ShadeContext sc;
  EXPECT_EQ(map->EvalColor(sc), AColor(0, 0, 0, 0));
  // A 2 by 2 image needs 2 * 2 * 4 = 16 floats, so this is one short.
  EXPECT_FALSE(map->SetImage(2, 2, std::vector<float>(15)));
  EXPECT_FALSE(map->SetImage(-1, 2, {}));
  // With height 0 the empty vector has the matching length, which leaves the side limit as the
  // reason to refuse.
  EXPECT_FALSE(map->SetImage(ImageTexmap::kMaxSide + 1, 0, {}));
  EXPECT_TRUE(map->SetImage(1, 1, {0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_FALSE(map->SetImage(3, 1, {1.0f}));
  EXPECT_EQ(map->Width(), 1) << "a refused image keeps the old one";
  map->DeleteThis();
}

TEST(ImageTexmapTest, ShadesFromSeveralThreadsAtOnce) {
  auto* map = new ImageTexmap();
  std::vector<float> rgba;
  for (int i = 0; i < 16 * 16; ++i) rgba.insert(rgba.end(), {static_cast<float>(i), 0.0f, 0.0f, 1.0f});
  ASSERT_TRUE(map->SetImage(16, 16, std::move(rgba)));
  TextureOutput* out = GetNewDefaultTextureOutput();
  out->SetRGBLevel(0.5f);
  std::vector<float> sums(4, 0.0f);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop goes on changing it. Each thread adds to its own
    // element of sums, so no lock is needed.
    threads.emplace_back([&, t] {
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
          ShadeContext sc = MakePixelShadeContext(x, y, 16, 16);
          sums[static_cast<std::size_t>(t)] += out->Filter(map->EvalColor(sc)).r;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (float sum : sums) EXPECT_EQ(sum, sums[0]);
  // The red values are 0 to 255, whose sum is 32640, halved to 16320. Each partial sum is a
  // multiple of 0.5 small enough for a float to hold exactly, so the comparison needs no
  // tolerance.
  EXPECT_EQ(sums[0], 0.5f * (255.0f * 256.0f / 2.0f));
  out->DeleteThis();
  map->DeleteThis();
}

TEST(ClassDirectoryTest, KnowsTheStandInsOwnClasses) {
  ClassDirectory& directory = ClassDirectory::Instance();
  EXPECT_EQ(directory.FindClass(TEXOUTPUT_CLASS_ID, TextureOutput::StandInClassID()), GetTextureOutputClassDesc());
  EXPECT_EQ(directory.FindClass(TEXMAP_CLASS_ID, ConstantTexmap::StandInClassID()), GetConstantTexmapClassDesc());
  EXPECT_EQ(directory.FindClass(TEXMAP_CLASS_ID, ImageTexmap::StandInClassID()), GetImageTexmapClassDesc());
  EXPECT_EQ(directory.FindClass(TEXMAP_CLASS_ID, Class_ID(1, 1)), nullptr);
  // Create returns a void pointer, which dynamic_cast cannot start from, so it is first turned
  // back into an Animatable pointer.
  auto* made = dynamic_cast<ImageTexmap*>(static_cast<Animatable*>(GetImageTexmapClassDesc()->Create(TRUE)));
  ASSERT_NE(made, nullptr);
  made->DeleteThis();
}

}  // namespace
