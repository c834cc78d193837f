// A 100-frame sequence of 1920x1080 half-float OpenEXR frames: graded by `huewright render` with every stage of
// the map active, against `oiiotool` copying the same frames (same compression), both run as processes; and the
// tool's start-up, `huewright --version`.

#include <OpenImageIO/imageio.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/cli/quiet_process.h"
#include "tests/shared/every_stage_active.h"
#include "tools/test_chart.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 100;

// The frames, written once: the chart with a little per-frame grain, so each frame compresses as footage does.
struct Sequence {
  std::string folder;
  bool ready = false;

  Sequence() {
    folder = (std::filesystem::temp_directory_path() / ("huewright-sequence-bench-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder + "/in");
    std::filesystem::create_directories(folder + "/out");
    const RgbaImage chart = MakeTestChart(kWidth, kHeight);
    std::vector<float> frame(chart.pixels.size());
    unsigned state = 12345u;
    for (int n = 1; n <= kFrames; ++n) {
      for (std::size_t i = 0; i < frame.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const float grain = (static_cast<float>(state >> 8) / 16777216.0f - 0.5f) * 0.02f;
        frame[i] = (i % 4 == 3) ? 1.0f : chart.pixels[i] + grain;
      }
      char name[64];
      std::snprintf(name, sizeof name, "/in/plate.%04d.exr", n);
      auto out = OIIO::ImageOutput::create("openexr");
      OIIO::ImageSpec spec(kWidth, kHeight, 4, OIIO::TypeDesc::HALF);
      spec.attribute("compression", "zip");
      if (!out || !out->open(folder + name, spec) || !out->write_image(OIIO::TypeDesc::FLOAT, frame.data())) return;
      out->close();
    }
    std::ofstream grade(folder + "/every-stage.grade");
    for (const std::string& assignment : huewright::testing::EveryStageActiveAssignments()) grade << assignment << "\n";
    ready = true;
  }
  ~Sequence() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

Sequence& TheSequence() {
  static Sequence sequence;
  return sequence;
}

double g_oiiotoolSeconds = 0.0;

void TimeRuns(benchmark::State& state, const std::vector<std::string>& command, double* secondsOut) {
  if (!TheSequence().ready) {
    state.SkipWithError("could not write the frames");
    return;
  }
  const double perRun = TimeRunsOf(state, command);
  if (perRun <= 0.0) return;
  state.counters["frames/s"] = kFrames / perRun;
  if (secondsOut != nullptr) *secondsOut = perRun;
  if (secondsOut == nullptr && g_oiiotoolSeconds > 0.0) state.counters["x_oiiotool"] = perRun / g_oiiotoolSeconds;
}

void BM_ToolStartUpVersion(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int status = RunQuietly({HUEWRIGHT_TOOL_PATH, "--version"});
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (status != 0) {
      state.SkipWithError("huewright --version failed");
      return;
    }
  }
}

void BM_Oiiotool100FramesCopy(benchmark::State& state) {
  const std::string& folder = TheSequence().folder;
  TimeRuns(state, {"oiiotool", "--frames", "1-100", folder + "/in/plate.#.exr", "-o", folder + "/out/copy.#.exr"},
           &g_oiiotoolSeconds);
}

void BM_Huewright100FramesEveryStage(benchmark::State& state) {
  const std::string& folder = TheSequence().folder;
  TimeRuns(state,
           {HUEWRIGHT_TOOL_PATH, "render", "--quiet", "--background", folder + "/in/plate.####.exr", "--frames",
            "1-100", "--settings", folder + "/every-stage.grade", "-o", folder + "/out/graded.####.exr"},
           nullptr);
}

// The same frames through the default map, which passes the background through: the tool's reading and writing.
void BM_Huewright100FramesDefaultMap(benchmark::State& state) {
  const std::string& folder = TheSequence().folder;
  TimeRuns(state,
           {HUEWRIGHT_TOOL_PATH, "render", "--quiet", "--background", folder + "/in/plate.####.exr", "--frames",
            "1-100", "-o", folder + "/out/passed.####.exr"},
           nullptr);
}

}  // namespace

BENCHMARK(BM_ToolStartUpVersion)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_Oiiotool100FramesCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Huewright100FramesEveryStage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Huewright100FramesDefaultMap)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
