// Pixel evaluation of a 3840x2160 render with every stage of the map active, on 1 to 15 threads: the map is
// loaded and shaded exactly as `huewright render` does it, files aside.

#include <OpenImageIO/imageio.h>
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sdk/param_block.h"
#include "sdk/stand_in_texmaps.h"
#include "sdk/texmap.h"
#include "tools/render/parallel_shading.h"
#include "tools/session/parameter_assignment.h"
#include "tools/grade/parameter_catalog.h"
#include "tools/images/image_files.h"
#include "tools/session/plugin_session.h"
#include "tools/grade/presets.h"
#include "tools/render/test_chart.h"
#include "bench/cli/quiet_process.h"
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

// The tool beside the module it loads.
std::string ToolPath() {
  return PluginSession::DefaultModulePath().substr(0, PluginSession::DefaultModulePath().rfind('/')) + "/huewright";
}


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

// Runs the tool once an iteration in its own process, stdout discarded, and returns the largest peak resident
// memory of the runs in kilobytes (0 when a run failed: the benchmark is then skipped with an error). The kernel
// carries a process's peak across exec, so a child forked from this process would start from this process's own
// peak (the in-process 3840x2160 renders'); GNU time, small itself, starts the tool and reports the tool's alone.
long PeakKilobytesOfRuns(benchmark::State& state, const std::vector<std::string>& arguments) {
  char report[] = "/tmp/huewright-bench-peak-XXXXXX";
  const int reportFile = mkstemp(report);
  if (reportFile < 0) {
    state.SkipWithError("cannot make a file for the peak memory");
    return 0;
  }
  close(reportFile);
  std::vector<std::string> copies = {"/usr/bin/time", "-f", "%M", "-o", report};
  copies.insert(copies.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  long peakKilobytes = 0;
  for (auto _ : state) {
    const pid_t child = fork();
    if (child == 0) {
      std::freopen("/dev/null", "w", stdout);
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    long kilobytes = 0;
    std::FILE* read = nullptr;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        (read = std::fopen(report, "r")) == nullptr || std::fscanf(read, "%ld", &kilobytes) != 1 || kilobytes <= 0) {
      if (read != nullptr) std::fclose(read);
      unlink(report);
      state.SkipWithError("the tool's render failed, or /usr/bin/time (GNU time) is missing");
      return 0;
    }
    std::fclose(read);
    peakKilobytes = std::max(peakKilobytes, kilobytes);
  }
  unlink(report);
  return peakKilobytes;
}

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
  const long peakKilobytes =
      PeakKilobytesOfRuns(state, {ToolPath(), "render", "--background", input, "--preset", "demo", "--quiet", "-o", output});
  const double pictureMegabytes = static_cast<double>(kWidth) * kHeight * 4 * sizeof(float) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(peakKilobytes) * 1024.0 / 1e6;
  state.counters["budget_MB"] = 3.0 * pictureMegabytes;
  unlink(input.c_str());
  unlink(output.c_str());
  rmdir(folder.c_str());
}

BENCHMARK(BM_ToolRender3840x2160PeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A 3840x2160 float RGBA OpenEXR frame (zip) through the tool as a process, beside oiiotool copying it in the
// same run: the neutral map (reading and writing alone) and every stage, as ratios to the copy (x_oiiotool); and
// the tool's peak memory over one such picture in memory (x_picture).
struct FourKFrame {
  std::string folder;
  bool ready = false;
  FourKFrame() {
    char pattern[] = "/tmp/huewright-bench-4k-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    folder = pattern;
    RgbaImage chart = MakeTestChart(kWidth, kHeight);
    unsigned grain = 777u;
    for (std::size_t i = 0; i < chart.pixels.size(); ++i) {
      if (i % 4 != 3) chart.pixels[i] += NextGrain(grain);
    }
    auto out = OIIO::ImageOutput::create("openexr");
    OIIO::ImageSpec spec(kWidth, kHeight, 4, OIIO::TypeDesc::FLOAT);
    spec.alpha_channel = 3;
    spec.attribute("compression", "zip");
    if (!out || !out->open(folder + "/in.exr", spec) || !out->write_image(OIIO::TypeDesc::FLOAT, chart.pixels.data())) {
      return;
    }
    out->close();
    std::FILE* grade = std::fopen((folder + "/every-stage.grade").c_str(), "w");
    if (grade == nullptr) return;
    for (const std::string& assignment : kEveryStage) std::fprintf(grade, "%s\n", assignment.c_str());
    std::fclose(grade);
    ready = true;
  }
  ~FourKFrame() {
    for (const char* name : {"/in.exr", "/copy.exr", "/neutral.exr", "/graded.exr", "/every-stage.grade"}) {
      unlink((folder + name).c_str());
    }
    rmdir(folder.c_str());
  }
};

FourKFrame& TheFourKFrame() {
  static FourKFrame frame;
  return frame;
}

void RunFourK(benchmark::State& state, const std::vector<std::string>& command, bool isOiiotool) {
  if (!TheFourKFrame().ready) {
    state.SkipWithError("could not write the frame");
    return;
  }
  TimeAgainstOiiotool(state, command, isOiiotool);
}

void BM_Oiiotool3840x2160FloatExrCopy(benchmark::State& state) {
  const std::string& folder = TheFourKFrame().folder;
  RunFourK(state, {"oiiotool", folder + "/in.exr", "-o", folder + "/copy.exr"}, true);
}

// oiiotool's copy with OpenEXR on eight threads, as the tool holds it for its peak memory: the copy's time on the
// tool's terms (x_oiiotool: over the copy on all cores).
void BM_Oiiotool3840x2160FloatExrCopyEightThreads(benchmark::State& state) {
  const std::string& folder = TheFourKFrame().folder;
  RunFourK(state, {"oiiotool", "--threads", "8", folder + "/in.exr", "-o", folder + "/copy.exr"}, false);
}

void BM_Huewright3840x2160FloatExrNeutral(benchmark::State& state) {
  const std::string& folder = TheFourKFrame().folder;
  RunFourK(state, {ToolPath(), "render", "--quiet", "--background", folder + "/in.exr", "-o", folder + "/neutral.exr"},
           false);
}

void BM_Huewright3840x2160FloatExrEveryStage(benchmark::State& state) {
  const std::string& folder = TheFourKFrame().folder;
  RunFourK(state,
           {ToolPath(), "render", "--quiet", "--background", folder + "/in.exr", "--settings",
            folder + "/every-stage.grade", "-o", folder + "/graded.exr"},
           false);
}

void BM_Huewright3840x2160FloatExrPeakMemory(benchmark::State& state) {
  if (!TheFourKFrame().ready) {
    state.SkipWithError("could not write the frame");
    return;
  }
  const std::string& folder = TheFourKFrame().folder;
  const long peakKilobytes =
      PeakKilobytesOfRuns(state, {ToolPath(), "render", "--quiet", "--background", folder + "/in.exr", "--settings",
                                  folder + "/every-stage.grade", "-o", folder + "/graded.exr"});
  const double pictureBytes = static_cast<double>(kWidth) * kHeight * 4 * sizeof(float);
  state.counters["peak_MB"] = static_cast<double>(peakKilobytes) * 1024.0 / 1e6;
  state.counters["x_picture"] = static_cast<double>(peakKilobytes) * 1024.0 / pictureBytes;
}

// The floor under the peak memory: the same process rendering an 8x8 picture, the loaded libraries and the module.
void BM_HuewrightTinyRenderPeakMemory(benchmark::State& state) {
  const std::string output = TheFourKFrame().folder + "/tiny.exr";
  const long peakKilobytes = PeakKilobytesOfRuns(state, {ToolPath(), "render", "--quiet", "--size", "8x8", "-o", output});
  unlink(output.c_str());
  const double pictureBytes = static_cast<double>(kWidth) * kHeight * 4 * sizeof(float);
  state.counters["peak_MB"] = static_cast<double>(peakKilobytes) * 1024.0 / 1e6;
  state.counters["x_picture"] = static_cast<double>(peakKilobytes) * 1024.0 / pictureBytes;
}

// The floor under the two above: the tool's own reading and writing calls on the same frame in this process, with
// no map and no shading (the picture read, then written in the runs a render hands over), plus the tool's start-up
// as a process (an 8x8 render, start_ms). Its x_oiiotool is what the tool could reach with shading for free.
void BM_Library3840x2160FloatExrReadWrite(benchmark::State& state) {
  if (!TheFourKFrame().ready) {
    state.SkipWithError("could not write the frame");
    return;
  }
  const std::string& folder = TheFourKFrame().folder;
  double startSeconds = 0.0;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (RunQuietly({ToolPath(), "render", "--quiet", "--size", "8x8", "-o", folder + "/tiny.exr"}) != 0) {
      state.SkipWithError("the tool's 8x8 render failed");
      return;
    }
    startSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 3.0;
  }
  unlink((folder + "/tiny.exr").c_str());
  double total = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    InputPicture picture = ReadPictureFile(folder + "/in.exr", "background image");
    ImageFileWriter writer(folder + "/floor.exr", OutputSettings{});
    writer.Begin(picture.image.width, picture.image.height, picture.traits);
    const int run = writer.BlockRows() * writer.BlocksAtOnce();
    for (int row = 0; row < picture.image.height; row += run) {
      writer.WriteRowsInPlace(row, std::min(run, picture.image.height - row), picture.image.Pixel(0, row));
    }
    writer.Finish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
  }
  unlink((folder + "/floor.exr").c_str());
  const double perRun = total / static_cast<double>(state.iterations()) + startSeconds;
  state.counters["start_ms"] = startSeconds * 1e3;
  if (g_oiiotoolSeconds > 0.0) state.counters["x_oiiotool"] = perRun / g_oiiotoolSeconds;
}

BENCHMARK(BM_Oiiotool3840x2160FloatExrCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Oiiotool3840x2160FloatExrCopyEightThreads)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Library3840x2160FloatExrReadWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Huewright3840x2160FloatExrNeutral)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Huewright3840x2160FloatExrEveryStage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Huewright3840x2160FloatExrPeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_HuewrightTinyRenderPeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
