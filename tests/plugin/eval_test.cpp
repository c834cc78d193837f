// The shading entry points: inputs resolved from enabled sub-maps or constants, the engine, the output filter.

#include <array>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/eval_channels.h"
#include "engine/shading_params.h"
#include "interfaces/batch_shading.h"
#include "tests/plugin/plugin_support.h"
#include "tests/shared/every_stage_active.h"

namespace plugin_test {
namespace {

// Compares a map, set through its parameter block, with the engine run directly on
// expectedSettings. Nothing links the two, so a test that changes a setting the engine reads from
// its record has to change it in both.
class EvalTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    map = CreateMap();
    ASSERT_NE(map, nullptr);
  }
  IParamBlock2& block() { return Block(*map); }
  // The literal's type picks the overload: 0 writes an integer and 0.0f a float, so it has to
  // match the parameter. A failed ASSERT leaves only this helper and the test goes on.
  void Set(const char* name, int v) { ASSERT_TRUE(block().SetValue(Param(block(), name), 0, v)) << name; }
  void Set(const char* name, float v) { ASSERT_TRUE(block().SetValue(Param(block(), name), 0, v)) << name; }
  void Set(const char* name, const Color& v) {
    ASSERT_TRUE(block().SetValue(Param(block(), name), 0, v)) << name;
  }
  // Tests call this after changing the block, the sub-maps or the output and before shading. The
  // validity the map reports is not checked.
  void UpdateAt(TimeValue t) {
    Interval valid = FOREVER;
    map->Update(t, valid);
  }
  // The engine run on the given inputs with expectedSettings, through the map's output filter.
  AColor EngineResult(const AColor& background, const AColor& foreground, const AColor& foregroundB) {
    // The engine and the host SDK each have their own AColor type, so colours are copied component
    // by component on the way in and out.
    auto engine = [](const AColor& c) { return huewright::AColor(c.r, c.g, c.b, c.a); };
    const huewright::AColor result =
        huewright::EvalChannels(engine(background), engine(foreground), engine(foregroundB), expectedSettings);
    // Reference 0 must hold a TextureOutput. The test that clears it calls the engine itself
    // instead of using this helper.
    return dynamic_cast<TextureOutput*>(map->GetReference(0))->Filter(AColor(result.r, result.g, result.b, result.a));
  }
  HostPtr<Texmap> map;
  huewright::ShadingParams expectedSettings;
};

// The order matters: each value is a base-3 digit in the loop below and an index into the trace
// letters "EnD".
enum SlotState { kEmpty, kEnabled, kDisabled };

// Red from the background, green from the foreground, blue from foreground B, so every input shapes the result.
TEST_F(EvalTest, EachInputIsItsEnabledSubMapOrItsConstantAndDisabledMapsAreNeverCalled) {
  Set("greenSource", 1);
  Set("blueSource", 2);
  Set("alphaOperation", 4);  // "Alpha" of the background
  // The constant colours are not copied into this record, as they reach the engine as arguments of
  // EngineResult.
  expectedSettings.greenSource = 1;
  expectedSettings.blueSource = 2;
  expectedSettings.alphaOperation = 4;
  Set("color1", Color(0.2f, 0.4f, 0.6f));
  Set("color2", Color(0.3f, 0.5f, 0.7f));
  Set("color3", Color(0.15f, 0.25f, 0.35f));
  const std::array<AColor, 3> subMapColors = {AColor(0.9f, 0.8f, 0.7f, 0.5f), AColor(0.11f, 0.12f, 0.13f, 0.2f),
                                              AColor(2.0f, -1.0f, 0.55f, 0.3f)};
  const std::array<Color, 3> constants = {Color(0.2f, 0.4f, 0.6f), Color(0.3f, 0.5f, 0.7f),
                                          Color(0.15f, 0.25f, 0.35f)};
  const char* const enables[3] = {"map1Enabled", "map2Enabled", "map3Enabled"};

  // Three states in three slots make 27 combinations, read as base-3 digits with slot 0 lowest.
  // Combination 5 gives 2, 1, 0: background disabled, foreground enabled, foreground B empty,
  // traced as "DnE".
  for (int combination = 0; combination < 27; ++combination) {
    std::array<SlotState, 3> states{};
    std::array<CountingTexmap*, 3> subMaps{};
    std::string trace;
    for (int slot = 0, rest = combination; slot < 3; ++slot, rest /= 3) {
      states[slot] = static_cast<SlotState>(rest % 3);
      trace += "EnD"[states[slot]];
      subMaps[slot] = states[slot] == kEmpty ? nullptr : new CountingTexmap(subMapColors[slot]);
      map->SetSubTexmap(slot, subMaps[slot]);
      // An empty slot keeps its switch on, so its constant is used because no map is there and not
      // because the input is off.
      Set(enables[slot], states[slot] == kDisabled ? 0 : 1);
    }
    SCOPED_TRACE("slots " + trace);
    UpdateAt(0);
    ShadeContext sc;
    const AColor result = map->EvalColor(sc);

    std::array<AColor, 3> inputs{};
    for (int slot = 0; slot < 3; ++slot) {
      // The expected input is worked out from the slot state alone. A constant has no alpha of its
      // own and counts as opaque.
      inputs[slot] = states[slot] == kEnabled ? subMapColors[slot] : AColor(constants[slot], 1.0f);
      if (subMaps[slot] != nullptr) {
        // An enabled map is evaluated exactly once per shaded sample, even though several channels
        // may read it. The maps are new in each combination, so the counts start afresh.
        EXPECT_EQ(subMaps[slot]->EvalCount(), states[slot] == kEnabled ? 1 : 0) << "slot " << slot;
      }
    }
    EXPECT_TRUE(SameColor(result, EngineResult(inputs[0], inputs[1], inputs[2])));
  }
}

// Blend 0 returns the engine's background input exactly.
TEST_F(EvalTest, SubMapColorsReachTheEngineUnclamped) {
  // The colour lies outside 0 to 1 on purpose: clamping anywhere on the way would turn 2.0 into
  // 1.0 or -1.0 into 0.0.
  Set("blend", 0.0f);
  map->SetSubTexmap(0, new ConstantTexmap(AColor(2.0f, -1.0f, 0.5f, 0.3f)));
  UpdateAt(0);
  ShadeContext sc;
  EXPECT_TRUE(SameColor(map->EvalColor(sc), AColor(2.0f, -1.0f, 0.5f, 0.3f)));
  map->SetSubTexmap(0, nullptr);
  Set("color1", Color(0.2f, 0.4f, 0.6f));
  UpdateAt(0);
  EXPECT_TRUE(SameColor(map->EvalColor(sc), AColor(0.2f, 0.4f, 0.6f, 1.0f))) << "a constant input has alpha 1";
}

TEST_F(EvalTest, MonoAndBumpDeriveFromTheFilteredColor) {
  struct Case {
    float rgbLevel;
    float mono;
  };
  map->SetSubTexmap(0, new ConstantTexmap(AColor(0.25f, 0.5f, 0.75f, 0.1f)));
  Set("blend", 0.0f);
  auto* output = dynamic_cast<TextureOutput*>(map->GetReference(0));
  ASSERT_NE(output, nullptr);
  // Mono is the mean of red, green and blue after the filter: (0.25 + 0.5 + 0.75) / 3 = 0.5, and
  // 1.0 at RGB level 2. Alpha 0.1 takes no part. These sums are exact in binary floating point, so
  // plain equality holds.
  for (const Case& c : {Case{1.0f, 0.5f}, Case{2.0f, 1.0f}}) {
    output->SetRGBLevel(c.rgbLevel);
    UpdateAt(0);
    ShadeContext sc;
    const AColor color = map->EvalColor(sc);
    EXPECT_TRUE(SameColor(color, output->Filter(AColor(0.25f, 0.5f, 0.75f, 0.1f))));
    EXPECT_EQ(map->EvalMono(sc), c.mono);
    EXPECT_EQ(map->EvalMono(sc), (color.r + color.g + color.b) / 3.0f);
    EXPECT_EQ(map->EvalNormalPerturb(sc), Point3(c.mono, c.mono, c.mono));
  }
}

// A script may write any target, or none, into the `output` parameter that mirrors the texture output.
// A script may clear the output parameter (a foreign object is refused there): the map then shades unfiltered.
TEST_F(EvalTest, WithoutATextureOutputTheMapShadesUnfiltered) {
  const ParamID output = Param(block(), "output");
  Set("color1", Color(0.6f, 0.3f, 0.1f));
  // The cast picks the SetValue overload for references; a bare nullptr names no single pointer
  // type.
  ASSERT_TRUE(block().SetValue(output, 0, static_cast<ReferenceTarget*>(nullptr)));
  UpdateAt(0);
  ShadeContext sc;
  const huewright::AColor expected =
      huewright::EvalChannels(huewright::AColor(0.6f, 0.3f, 0.1f, 1.0f), huewright::AColor(0.0f, 1.0f, 0.0f, 1.0f),
                              huewright::AColor(0.0f, 0.0f, 1.0f, 1.0f), [] {
                                huewright::ShadingParams s;
                                s.color1 = {0.6f, 0.3f, 0.1f};
                                return s;
                              }());
  EXPECT_TRUE(SameColor(map->EvalColor(sc), AColor(expected.r, expected.g, expected.b, expected.a)));
  // The calls from here to the clone are other entry points of the map, run while the output is
  // missing. They have to cope with an empty reference 0 just as shading does.
  EXPECT_EQ(map->Requirements(0), 0UL);
  map->SetOutputLevel(0, 0.5f);
  IMtlParams editor;
  ParamDlg* dialog = map->CreateParamDlg(nullptr, &editor);
  ASSERT_NE(dialog, nullptr);
  dialog->DeleteThis();
  HostPtr<Texmap> clone(dynamic_cast<Texmap*>(CloneRefHierarchy(map.get())));
  ASSERT_NE(clone, nullptr);
  // The clone must copy the empty reference as it is and not fill in a default output.
  EXPECT_EQ(clone->GetReference(0), nullptr);
  map->Reset();
  EXPECT_NE(dynamic_cast<TextureOutput*>(map->GetReference(0)), nullptr) << "a reset brings a default output back";
}

// Builds a row-major rgba image that varies in each channel, alpha included, so a swapped channel
// or a shifted pixel shows. For 16 × 16 and seed 0.3, pixel (8, 4) is (0.5, 0.25, 0.425, 0.75).
std::vector<float> Pattern(int width, int height, float seed) {
  std::vector<float> rgba;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const float fx = static_cast<float>(x) / static_cast<float>(width);
      const float fy = static_cast<float>(y) / static_cast<float>(height);
      rgba.insert(rgba.end(), {fx, fy, std::fmod(seed + fx * fy, 1.0f), 1.0f - 0.5f * fx});
    }
  }
  return rgba;
}

// Every setting moved off its default, so each one reaches the engine through its own field; the map must
// agree bit for bit with the engine run on a record filled from the same values.
class SettingsToEngineTest : public EvalTest {
 protected:
  // The base SetUp comes first because it creates the map that the images and settings go into.
  void SetUp() override {
    EvalTest::SetUp();
    for (int slot = 0; slot < 3; ++slot) {
      images[slot] = new ImageTexmap;
      // Seeds 0, 0.3 and 0.6 give each slot a different blue channel; red, green and alpha are the
      // same in all three.
      ASSERT_TRUE(images[slot]->SetImage(kSide, kSide, Pattern(kSide, kSide, 0.3f * static_cast<float>(slot))));
      map->SetSubTexmap(slot, images[slot]);
    }
    // The third image stays attached but switched off, so color3 must stand in for it.
    Set("map3Enabled", 0);
    Set("color3", Color(0.7f, 0.2f, 0.9f));
    Set("redOperation", 2);
    Set("greenOperation", 9);
    Set("blueOperation", 3);
    Set("alphaOperation", 4);
    Set("redSource", 1);
    Set("greenSource", 2);
    Set("blueSource", 0);
    Set("alphaSource", 1);
    Set("globalOperation", 1);
    // The same table fills the block here and the record through EveryStageActive below, which
    // keeps the two sides in step.
    for (const auto& setting : huewright::testing::kEveryStageActive) Set(setting.name, setting.value);

    settings.map3Enabled = 0;
    settings.color3 = {0.7f, 0.2f, 0.9f};
    settings.redOperation = 2;
    settings.greenOperation = 9;
    settings.blueOperation = 3;
    settings.alphaOperation = 4;
    settings.redSource = 1;
    settings.greenSource = 2;
    settings.blueSource = 0;
    settings.alphaSource = 1;
    settings.globalOperation = 1;
    settings = huewright::testing::EveryStageActive(settings);
    settings.revertWorkMode = 1;
    UpdateAt(0);
  }

  // Evaluates the two enabled images directly, without the map, and passes color3 with alpha 1 for
  // the disabled third input.
  AColor Expected(int x, int y) {
    ShadeContext sc = MakePixelShadeContext(x, y, kSide, kSide);
    return EngineResult(images[0]->EvalColor(sc), images[1]->EvalColor(sc), AColor(0.7f, 0.2f, 0.9f, 1.0f));
  }

  static constexpr int kSide = 16;
  std::array<ImageTexmap*, 3> images{};
  // An alias for the base fixture's record, not a copy: EngineResult reads expectedSettings, so
  // values written through this name reach it.
  huewright::ShadingParams& settings = expectedSettings;
};

TEST_F(SettingsToEngineTest, MapAgreesWithTheEngineOnTheSameSettings) {
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      ShadeContext sc = MakePixelShadeContext(x, y, kSide, kSide);
      EXPECT_TRUE(SameColor(map->EvalColor(sc), Expected(x, y))) << "pixel " << x << "," << y;
    }
  }
}

TEST_F(SettingsToEngineTest, ManyThreadsShadeOneMapAtOnce) {
  // Computed on one thread before the others start, and only read after that.
  std::vector<AColor> expected;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) expected.push_back(Expected(x, y));
  }
  constexpr int kThreads = 8;
  constexpr int kRounds = 20;
  // Each thread counts in its own element, so the counters need no lock. They are checked on the
  // main thread after the joins.
  std::array<int, kThreads> mismatches{};
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    // The thread number is captured by value because the loop variable changes while the threads
    // run.
    threads.emplace_back([&, thread] {
      for (int round = 0; round < kRounds; ++round) {
        for (int y = 0; y < kSide; ++y) {
          for (int x = 0; x < kSide; ++x) {
            ShadeContext sc = MakePixelShadeContext(x, y, kSide, kSide);
            // Rows follow each other as in the loop that filled expected, so x 3, y 2 is element
            // 35.
            const std::size_t pixel = static_cast<std::size_t>(y * kSide + x);
            if (!SameColor(map->EvalColor(sc), expected[pixel])) ++mismatches[thread];
            const float mono = map->EvalMono(sc);
            if (mono != (expected[pixel].r + expected[pixel].g + expected[pixel].b) / 3.0f) ++mismatches[thread];
            // Uses the mono value just read, so bump is checked against mono and, through the test
            // above, against the expected colour.
            if (map->EvalNormalPerturb(sc) != Point3(mono, mono, mono)) ++mismatches[thread];
          }
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int thread = 0; thread < kThreads; ++thread) EXPECT_EQ(mismatches[thread], 0) << "thread " << thread;
}

// The batch interface gives what EvalColor gives for every pixel, bit for bit: sub-maps, a disabled input's
// constant, the engine and a texture-output filter that is not the identity, over rows cut at any point.
TEST_F(SettingsToEngineTest, BatchShadingEqualsEvalColorPerPixel) {
  map->SetOutputLevel(0, 0.6f);
  // The output level changed after SetUp's update, so the map is updated again before either path
  // shades.
  UpdateAt(0);
  auto* batch = static_cast<huewright::IBatchShading*>(map->GetInterface(huewright::kBatchShadingInterfaceId));
  ASSERT_NE(batch, nullptr);
  // A full row, pixels 3 to 11 from the middle, and the last pixel alone.
  for (const auto& [firstX, count] : {std::pair{0, kSide}, std::pair{3, 9}, std::pair{kSide - 1, 1}}) {
    for (int y = 0; y < kSide; ++y) {
      // Filled with -1 so that a sample the batch call leaves unwritten stands out.
      std::vector<float> row(static_cast<std::size_t>(count) * 4, -1.0f);
      batch->ShadePixelRow({.firstX = firstX, .y = y, .count = count, .width = kSide, .height = kSide, .time = 0},
                           row.data());
      for (int i = 0; i < count; ++i) {
        ShadeContext sc = MakePixelShadeContext(firstX + i, y, kSide, kSide);
        // The row buffer starts at firstX, not at column 0: with firstX 3, sample 2 is column 5
        // and begins at float 8.
        const float* p = row.data() + static_cast<std::size_t>(i) * 4;
        EXPECT_TRUE(SameColor(AColor(p[0], p[1], p[2], p[3]), map->EvalColor(sc))) << "pixel " << firstX + i << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace plugin_test
