// A 3840x2160 16-bit TIFF written by `huewright render` against oiiotool writing the same picture with the same
// output settings (16-bit RGBA, zip), both run as processes from the same float OpenEXR input.

#include <OpenImageIO/imageio.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/cli/quiet_process.h"
#include "tools/render/test_chart.h"

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

// The chart with grain, so that the picture compresses as footage does rather than as flat patches.
struct Plate {
  std::string folder;
  bool ready = false;

  Plate() {
    folder = (std::filesystem::temp_directory_path() / ("huewright-tiff-bench-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    RgbaImage chart = MakeTestChart(kWidth, kHeight);
    unsigned state = 2024u;
    for (std::size_t i = 0; i < chart.pixels.size(); ++i) {
      if (i % 4 != 3) chart.pixels[i] += NextGrain(state);
    }
    auto out = OIIO::ImageOutput::create("openexr");
    OIIO::ImageSpec spec(kWidth, kHeight, 4, OIIO::TypeDesc::FLOAT);
    spec.alpha_channel = 3;
    if (!out || !out->open(folder + "/plate.exr", spec) ||
        !out->write_image(OIIO::TypeDesc::FLOAT, chart.pixels.data())) {
      return;
    }
    ready = out->close();
  }
  ~Plate() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

Plate& ThePlate() {
  static Plate plate;
  return plate;
}

void TimeRuns(benchmark::State& state, const std::vector<std::string>& command, bool isOiiotool) {
  if (!ThePlate().ready) {
    state.SkipWithError("could not write the plate");
    return;
  }
  TimeAgainstOiiotool(state, command, isOiiotool);
}

void BM_Oiiotool3840x2160Tiff16(benchmark::State& state) {
  const std::string& folder = ThePlate().folder;
  TimeRuns(state,
           {"oiiotool", folder + "/plate.exr", "-d", "uint16", "--compression", "zip", "-o", folder + "/oiiotool.tif"},
           true);
}

void BM_Huewright3840x2160Tiff16(benchmark::State& state) {
  const std::string& folder = ThePlate().folder;
  TimeRuns(state,
           {HUEWRIGHT_TOOL_PATH, "render", "--quiet", "--background", folder + "/plate.exr", "--depth", "16",
            "--compression", "zip", "-o", folder + "/huewright.tif"},
           false);
}

}  // namespace

BENCHMARK(BM_Oiiotool3840x2160Tiff16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Huewright3840x2160Tiff16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
