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
#include "tools/render/test_chart.h"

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
        const float grain = NextGrain(state);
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

void TimeRuns(benchmark::State& state, const std::vector<std::string>& command, bool isOiiotool) {
  if (!TheSequence().ready) {
    state.SkipWithError("could not write the frames");
    return;
  }
  const double perRun = TimeAgainstOiiotool(state, command, isOiiotool);
  if (perRun > 0.0) state.counters["frames/s"] = kFrames / perRun;
}

void BM_ToolStartUpVersion(benchmark::State& state) { TimeRunsOf(state, {HUEWRIGHT_TOOL_PATH, "--version"}); }

void BM_Oiiotool100FramesCopy(benchmark::State& state) {
  const std::string& folder = TheSequence().folder;
  TimeRuns(state, {"oiiotool", "--frames", "1-100", folder + "/in/plate.#.exr", "-o", folder + "/out/copy.#.exr"},
           true);
}

// What oiiotool does for a grade of its own, frame by frame: a multiply and an add on every channel of colour.
void BM_Oiiotool100FramesMulcAddc(benchmark::State& state) {
  const std::string& folder = TheSequence().folder;
  TimeRuns(state,
           {"oiiotool", "--frames", "1-100", folder + "/in/plate.#.exr", "--mulc", "1.1,1.05,0.9,1", "--addc",
            "0.01,0.02,0.0,0", "-o", folder + "/out/mulc.#.exr"},
           true);
}

void BM_Huewright100FramesEveryStage(benchmark::State& state) {
  const std::string& folder = TheSequence().folder;
  TimeRuns(state,
           {HUEWRIGHT_TOOL_PATH, "render", "--quiet", "--background", folder + "/in/plate.####.exr", "--frames",
            "1-100", "--settings", folder + "/every-stage.grade", "-o", folder + "/out/graded.####.exr"},
           false);
}

// The same frames through the default map, which passes the background through: the tool's reading and writing.
void BM_Huewright100FramesDefaultMap(benchmark::State& state) {
  const std::string& folder = TheSequence().folder;
  TimeRuns(state,
           {HUEWRIGHT_TOOL_PATH, "render", "--quiet", "--background", folder + "/in/plate.####.exr", "--frames",
            "1-100", "-o", folder + "/out/passed.####.exr"},
           false);
}

}  // namespace

BENCHMARK(BM_ToolStartUpVersion)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
// Each tool benchmark's x_oiiotool is over the oiiotool benchmark before it: the default map against the copy, every
// stage against the multiply and add.
BENCHMARK(BM_Oiiotool100FramesCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Huewright100FramesDefaultMap)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Oiiotool100FramesMulcAddc)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Huewright100FramesEveryStage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
