// Pixel evaluation of a 3840x2160 render with every stage of the map active, on 1 to 15 threads: the map is
// loaded and shaded exactly as `huewright render` does it, files aside.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sdk/param_block.h"
#include "sdk/stand_in_texmaps.h"
#include "sdk/texmap.h"
#include "tools/parallel_shading.h"
#include "tools/parameter_assignment.h"
#include "tools/parameter_catalog.h"
#include "tools/image_files.h"
#include "tools/plugin_session.h"
#include "tools/presets.h"
#include "tools/test_chart.h"
#include "tests/shared/every_stage_active.h"

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

const std::vector<std::string> kEveryStage = huewright::testing::EveryStageActiveAssignments();

struct Scene {
  std::unique_ptr<PluginSession> session;
  std::vector<float> output;

  Scene() {
    session = std::make_unique<PluginSession>(PluginSession::DefaultModulePath());
    ParameterCatalog catalog(session->BlockDesc(), session->ModuleInstance());
    ApplyAssignments(session->Block(), catalog, kEveryStage, 0);
    RgbaImage chart = MakeTestChart(kWidth, kHeight);
    auto* background = new ImageTexmap;
    background->SetImage(kWidth, kHeight, std::move(chart.pixels));
    session->Map().SetSubTexmap(0, background);
    Interval valid = FOREVER;
    session->Map().Update(0, valid);
    output.resize(static_cast<std::size_t>(kWidth) * kHeight * 4);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

double g_oneThreadRate = 0.0;

void BM_Render3840x2160EveryStage(benchmark::State& state) {
  Scene& scene = TheScene();
  ShadingRequest request;
  request.width = kWidth;
  request.height = kHeight;
  request.threads = static_cast<int>(state.range(0));
  request.rgbaOut = scene.output.data();
  double seconds = 0.0;
  for (auto _ : state) {
    const ShadingResult result = ShadeInParallel(scene.session->Map(), request);
    seconds += result.seconds;
    benchmark::DoNotOptimize(scene.output.data());
  }
  const double megapixels = static_cast<double>(kWidth) * kHeight / 1e6 * static_cast<double>(state.iterations());
  const double rate = megapixels / seconds;
  state.counters["MP/s"] = rate;
  if (request.threads == 1) g_oneThreadRate = rate;
  if (g_oneThreadRate > 0.0) state.counters["scaling"] = rate / (g_oneThreadRate * request.threads);
}

BENCHMARK(BM_Render3840x2160EveryStage)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// A real render by the tool, from a 3840x2160 PNG to a 3840x2160 OpenEXR file, in its own process so that its
// peak memory can be read: the target is three times one 3840x2160 RGBA float picture.
void BM_ToolRender3840x2160PeakMemory(benchmark::State& state) {
  char folderPattern[] = "/tmp/huewright-bench-XXXXXX";
  const std::string folder = mkdtemp(folderPattern) != nullptr ? folderPattern : "/tmp";
  const std::string input = folder + "/background.png", output = folder + "/render.exr";
  {
    ImageFileWriter writer(input, OutputSettings{});
    writer.Write(MakeTestChart(kWidth, kHeight));
  }
  const std::string tool = PluginSession::DefaultModulePath().substr(0, PluginSession::DefaultModulePath().rfind('/')) +
                           "/huewright";
  long peakKilobytes = 0;
  for (auto _ : state) {
    const pid_t child = fork();
    if (child == 0) {
      execl(tool.c_str(), tool.c_str(), "render", "--background", input.c_str(), "--preset", "demo", "--quiet", "-o",
            output.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the tool's render failed");
      break;
    }
    peakKilobytes = std::max(peakKilobytes, usage.ru_maxrss);
  }
  const double pictureMegabytes = static_cast<double>(kWidth) * kHeight * 4 * sizeof(float) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(peakKilobytes) * 1024.0 / 1e6;
  state.counters["budget_MB"] = 3.0 * pictureMegabytes;
  unlink(input.c_str());
  unlink(output.c_str());
  rmdir(folder.c_str());
}

BENCHMARK(BM_ToolRender3840x2160PeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
