// The host's pattern under load: many render threads shade one map at once, render after render, while between
// renders the main thread edits the map (through the block and through the panel) and updates it. Every render
// must equal a one-thread render of the same settings; the sanitizer build also checks that nothing races.

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "sdk/panel_user_edits.h"
#include "sdk/param_map.h"
#include "tests/plugin/plugin_support.h"
#include "tests/shared/every_stage_active.h"

namespace plugin_test {
namespace {

constexpr int kThreads = 16;
constexpr int kWidth = 48;
constexpr int kHeight = 32;
constexpr int kMinRenders = 6;
// Long enough for many renders in the slowest (sanitizer) build, short enough to keep the suite quick.
constexpr auto kBudget = std::chrono::milliseconds(2500);

std::vector<float> Gradient() {
  std::vector<float> rgba;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      rgba.insert(rgba.end(), {static_cast<float>(x) / kWidth, static_cast<float>(y) / kHeight, 0.3f, 1.0f});
    }
  }
  return rgba;
}

bool SameBits(const AColor& a, const AColor& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Sixteen workers that shade the whole picture each time the main thread releases them, sharing out its rows.
class RenderThreads {
 public:
  RenderThreads(Texmap& map, TimeValue& time) : map(map), time(time), start(kThreads + 1), done(kThreads + 1) {
    for (int i = 0; i < kThreads; ++i) workers.emplace_back([this] { Work(); });
  }
  ~RenderThreads() {
    stopping = true;
    start.arrive_and_wait();
    for (std::thread& worker : workers) worker.join();
  }
  RenderThreads(const RenderThreads&) = delete;
  RenderThreads& operator=(const RenderThreads&) = delete;

  const std::vector<AColor>& Render() {
    nextRow.store(0);
    start.arrive_and_wait();
    done.arrive_and_wait();
    return picture;
  }

 private:
  void Work() {
    for (;;) {
      start.arrive_and_wait();
      if (stopping) return;
      for (int y = nextRow.fetch_add(1); y < kHeight; y = nextRow.fetch_add(1)) {
        for (int x = 0; x < kWidth; ++x) {
          ShadeContext sc = MakePixelShadeContext(x, y, kWidth, kHeight, time);
          picture[static_cast<std::size_t>(y * kWidth + x)] = map.EvalColor(sc);
        }
      }
      done.arrive_and_wait();
    }
  }

  Texmap& map;
  TimeValue& time;
  std::vector<AColor> picture = std::vector<AColor>(kWidth * kHeight);
  std::atomic<int> nextRow{0};
  bool stopping = false;
  std::barrier<> start;
  std::barrier<> done;
  std::vector<std::thread> workers;
};

std::vector<AColor> RenderOnOneThread(Texmap& map, TimeValue t) {
  std::vector<AColor> picture;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      ShadeContext sc = MakePixelShadeContext(x, y, kWidth, kHeight, t);
      picture.push_back(map.EvalColor(sc));
    }
  }
  return picture;
}

using ShadingStressTest = PluginTest;

TEST_F(ShadingStressTest, RendersOnSixteenThreadsBetweenEditsEqualOneThreadRenders) {
  HostPtr<Texmap> map = CreateMap();
  ASSERT_NE(map, nullptr);
  IParamBlock2& block = Block(*map);
  auto* image = new ImageTexmap;
  ASSERT_TRUE(image->SetImage(kWidth, kHeight, Gradient()));
  map->SetSubTexmap(0, image);
  for (const auto& setting : huewright::testing::kEveryStageActive) {
    ASSERT_TRUE(block.SetValue(Param(block, setting.name), 0, setting.value)) << setting.name;
  }
  // One animated parameter, so the render time matters too.
  block.SetKey(Param(block, "satMultMaster"), 0, 0.5f);
  block.SetKey(Param(block, "satMultMaster"), 100, 2.0f);
  IMtlParams editor;
  auto* dialog = dynamic_cast<IAutoMParamDlg*>(map->CreateParamDlg(nullptr, &editor));
  ASSERT_NE(dialog, nullptr);
  HWND panel = dialog->GetMap()->GetHWnd();

  TimeValue time = 0;
  int renders = 0;
  int mismatchedRenders = 0;
  {
    RenderThreads threads(*map, time);
    const auto started = std::chrono::steady_clock::now();
    while (renders < kMinRenders || std::chrono::steady_clock::now() - started < kBudget) {
      // Between renders: edits through the block, edits in the panel (with the tint coupling), then the update.
      const float step = static_cast<float>(renders % 10) / 10.0f;
      block.SetValue(Param(block, "inputGamma"), 0, 0.6f + step);
      block.SetValue(Param(block, "color2"), 0, Color(step, 1.0f - step, 0.5f));
      block.SetValue(Param(block, "globalOperation"), 0, renders % 9);
      block.SetValue(Param(block, "map1Enabled"), 0, renders % 4 != 3 ? 1 : 0);
      UserSetSpinner(panel, 1021, step);                      // shadows tint value
      UserSetSpinner(panel, 1027, 0.2f + step / 2.0f);         // midtones strength
      UserPickColor(panel, 1049, AColor(1.0f, step, 0.2f, 1.0f));  // highlights swatch
      UserChooseListItem(panel, 1000, (renders + 1) % 12);     // red channel operation
      time = (renders * 17) % 120;
      Interval valid = FOREVER;
      map->Update(time, valid);

      const std::vector<AColor> expected = RenderOnOneThread(*map, time);
      const std::vector<AColor>& shaded = threads.Render();
      bool same = true;
      for (std::size_t i = 0; i < expected.size() && same; ++i) same = SameBits(shaded[i], expected[i]);
      if (!same) ++mismatchedRenders;
      ++renders;
    }
  }
  dialog->DeleteThis();
  EXPECT_EQ(mismatchedRenders, 0) << "of " << renders << " renders";
  EXPECT_GE(renders, kMinRenders);
  RecordProperty("renders", renders);
}

}  // namespace
}  // namespace plugin_test
