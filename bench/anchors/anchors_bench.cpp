// Our engine beside the field's reference grading library, OpenColorIO, in one run on the same colours: its
// five-range tone grade, its primary grade and its CDL through the CPU processor, the C library's power and a
// streaming a·x+b (the memory floor). Prints each of our figures as a ratio of theirs at the end.

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <OpenColorIO/OpenColorIO.h>

#include "bench/engine/bench_inputs.h"
#include "engine/eval_batch.h"
#include "engine/eval_channels.h"
#include "tests/shared/every_stage_active.h"

namespace OCIO = OCIO_NAMESPACE;

namespace {

using huewright::AColor;

constexpr int kSide = 64;  // a 64 x 64 tile of the shared colours, in cache like the engine's own benchmark
// The int side is widened before the multiply; the result, 4096, is the pixel count of each
// benchmark but the memory floor.
constexpr std::size_t kPixels = static_cast<std::size_t>(kSide) * kSide;

struct Tile {
  std::vector<AColor> background, foreground, foregroundB, out;
};

// Built on the first call and read-only after that, so the benchmarks share the same colours. Each
// takes its reference before its timed loop, which keeps the filling out of the figures.
const Tile& TheTile() {
  static const Tile tile = [] {
    const huewright::bench::Inputs& inputs = huewright::bench::RandomInputs();
    Tile made;
    for (std::size_t i = 0; i < kPixels; ++i) {
      // Wraps round when the tile has more pixels than there are inputs. One index serves all
      // three layers, so a background stays with the foregrounds it was drawn with.
      const std::size_t k = i % huewright::bench::kInputCount;
      made.background.push_back(inputs.background[k]);
      made.foreground.push_back(inputs.foreground[k]);
      made.foregroundB.push_back(inputs.foregroundB[k]);
    }
    made.out.resize(kPixels);
    return made;
  }();
  return tile;
}

// False grades with default-constructed parameters. Callers prepare the grade once before their
// loop, so the figures hold evaluation alone.
huewright::PreparedGrade Grade(bool everyStage) {
  return huewright::PrepareGrade(everyStage ? huewright::testing::EveryStageActive() : huewright::ShadingParams{});
}

void OursPerSample(benchmark::State& state, bool everyStage) {
  const Tile& tile = TheTile();
  const huewright::PreparedGrade grade = Grade(everyStage);
  std::vector<AColor> out(kPixels);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPixels; ++i) {
      out[i] = huewright::EvalChannels(tile.background[i], tile.foreground[i], tile.foregroundB[i], grade);
    }
    // Makes the results count as used and memory as touched; without the pair the compiler could
    // drop the stores or the work behind them.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // Gives the run its items_per_second counter, from which RatioReporter derives time per pixel; a
  // benchmark without it has no entry there.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPixels));
}

// Same inputs and grade as OursPerSample, but the whole tile goes through one call.
void OursBatch(benchmark::State& state, bool everyStage) {
  const Tile& tile = TheTile();
  const huewright::PreparedGrade grade = Grade(everyStage);
  std::vector<AColor> out(kPixels);
  for (auto _ : state) {
    huewright::EvalChannelsBatch(tile.background.data(), tile.foreground.data(), tile.foregroundB.data(), kPixels,
                                 grade, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPixels));
}

// Applies the transform to the background colours only. The processor is built before the loop, so
// its set-up is not timed.
void Theirs(benchmark::State& state, const OCIO::ConstTransformRcPtr& transform) {
  const OCIO::ConstConfigRcPtr config = OCIO::Config::CreateRaw();
  const OCIO::ConstCPUProcessorRcPtr cpu = config->getProcessor(transform)->getDefaultCPUProcessor();
  const Tile& tile = TheTile();
  // The image description takes a non-const pointer and the shared tile is const, hence a copy.
  // With a separate output the source stays as it was, so the grade does not compound from one
  // iteration to the next.
  std::vector<AColor> source = tile.background;
  std::vector<AColor> out(kPixels);
  // Describes packed 32-bit float RGBA, so AColor has to be exactly four floats in a row: 16 bytes
  // a pixel, 1024 a row.
  OCIO::PackedImageDesc from(source.data(), kSide, kSide, 4);
  OCIO::PackedImageDesc to(out.data(), kSide, kSide, 4);
  for (auto _ : state) {
    cpu->apply(from, to);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPixels));
}

OCIO::ConstTransformRcPtr ToneWithEveryRange() {
  OCIO::GradingTone tone(OCIO::GRADING_LIN);
  // Sets the four gains and leaves each range's start and width at the defaults of the linear
  // style, so the transform below is created with that same style.
  const auto lift = [](OCIO::GradingRGBMSW& range, double r, double g, double b, double m) {
    range.m_red = r;
    range.m_green = g;
    range.m_blue = b;
    range.m_master = m;
  };
  lift(tone.m_blacks, 1.05, 0.98, 1.02, 0.97);
  lift(tone.m_shadows, 0.95, 1.03, 1.08, 1.04);
  lift(tone.m_midtones, 1.06, 1.02, 0.94, 1.03);
  lift(tone.m_highlights, 1.04, 1.02, 0.92, 0.96);
  lift(tone.m_whites, 0.97, 1.01, 1.03, 1.02);
  tone.m_scontrast = 1.1;
  OCIO::GradingToneTransformRcPtr transform = OCIO::GradingToneTransform::Create(OCIO::GRADING_LIN);
  transform->setValue(tone);
  return transform;
}

OCIO::ConstTransformRcPtr Primary() {
  OCIO::GradingPrimary primary(OCIO::GRADING_LIN);
  // The lists run red, green, blue, master. Contrast is neutral at 1, offset and exposure at 0.
  primary.m_contrast = {1.1, 1.05, 0.95, 1.02};
  primary.m_offset = {0.01, -0.01, 0.02, 0.0};
  primary.m_exposure = {0.1, 0.0, -0.1, 0.05};
  primary.m_saturation = 1.2;
  OCIO::GradingPrimaryTransformRcPtr transform = OCIO::GradingPrimaryTransform::Create(OCIO::GRADING_LIN);
  transform->setValue(primary);
  return transform;
}

// Slope, offset and power apply in that order, then saturation: a red of 0.5 becomes 0.5 x 1.1 +
// 0.01 = 0.56, and 0.56 to the power 1.2 is about 0.499. No power is 1, so each channel needs a
// real power.
OCIO::ConstTransformRcPtr Cdl() {
  OCIO::CDLTransformRcPtr transform = OCIO::CDLTransform::Create();
  const double slope[3] = {1.1, 0.95, 1.05};
  const double offset[3] = {0.01, -0.02, 0.03};
  const double power[3] = {1.2, 0.9, 1.1};
  transform->setSlope(slope);
  transform->setOffset(offset);
  transform->setPower(power);
  transform->setSat(1.15);
  return transform;
}

void LibraryPower(benchmark::State& state) {
  const Tile& tile = TheTile();
  std::vector<float> out(kPixels);
  for (auto _ : state) {
    // The exponent changes with the pixel, so the call cannot be reduced to a fixed power.
    for (std::size_t i = 0; i < kPixels; ++i) out[i] = std::pow(tile.background[i].r, 1.2f + tile.background[i].g);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPixels));
}

// a·x+b over a 3840 x 2160 RGBA float image in place: what streaming the image through memory costs at least.
void MemoryFloor(benchmark::State& state) {
  // About 133 MB, far more than the 64 KB of one tile layer.
  std::vector<float> image(static_cast<std::size_t>(3840) * 2160 * 4, 0.5f);
  for (auto _ : state) {
    // 0.5 is the fixed point (0.4995 + 0.0005), so the values stay there, up to rounding, however
    // many iterations run.
    for (float& x : image) x = x * 0.999f + 0.0005f;
    benchmark::DoNotOptimize(image.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 3840 * 2160);
}

// Keeps each benchmark's time per pixel for the ratios: the median where runs are repeated.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto items = run.counters.find("items_per_second");
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      // With repetitions, single runs are stored first and the median, reported after them,
      // overwrites them; mean and deviation are passed over. The test for a positive rate guards
      // the division.
      if ((run.run_type == Run::RT_Iteration || median) && items != run.counters.end() && items->second.value > 0) {
        // 400 million pixels a second becomes 2.5 ns. The key is the registered name without run
        // options, which is what PrintRatio looks up.
        nanosecondsPerPixel[run.run_name.function_name] = 1e9 / items->second.value;
      }
    }
  }
  std::map<std::string, double> nanosecondsPerPixel;
};

// Prints nothing if either benchmark has no figure, as when a filter left it out. Lower is better:
// 2 ns against 5 ns is 0.40, which meets a target of 0.55 and misses 0.12.
void PrintRatio(const RatioReporter& reporter, const char* ours, const char* theirs, double target) {
  const auto o = reporter.nanosecondsPerPixel.find(ours);
  const auto t = reporter.nanosecondsPerPixel.find(theirs);
  if (o == reporter.nanosecondsPerPixel.end() || t == reporter.nanosecondsPerPixel.end()) return;
  const double ratio = o->second / t->second;
  std::printf("%-28s %8.1f ns  %-22s %8.1f ns  ratio %5.2f  (target at most %.2f: %s)\n", ours, o->second, theirs,
              t->second, ratio, target, ratio <= target ? "met" : "missed");
}

}  // namespace

// The names given here must match the strings in main, or the ratio line silently disappears.
BENCHMARK_CAPTURE(OursPerSample, EveryStage, true)->Name("OursPerSampleEveryStage");
BENCHMARK_CAPTURE(OursPerSample, Defaults, false)->Name("OursPerSampleDefaults");
BENCHMARK_CAPTURE(OursBatch, EveryStage, true)->Name("OursBatchEveryStage");
BENCHMARK_CAPTURE(OursBatch, Defaults, false)->Name("OursBatchDefaults");
BENCHMARK_CAPTURE(Theirs, GradingTone, ToneWithEveryRange())->Name("OcioGradingTone");
BENCHMARK_CAPTURE(Theirs, GradingPrimary, Primary())->Name("OcioGradingPrimary");
BENCHMARK_CAPTURE(Theirs, Cdl, Cdl())->Name("OcioCdl");
// This and MemoryFloor appear only in the console table; no ratio uses them.
BENCHMARK(LibraryPower);
BENCHMARK(MemoryFloor);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so anything left over ends the program before a
  // benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime per pixel, ours against OpenColorIO %s on the same colours and core:\n", OCIO::GetVersion());
  // Every stage is held against the tone grade, the defaults against the CDL. The lookups need the
  // finished run, so they follow RunSpecifiedBenchmarks.
  PrintRatio(reporter, "OursPerSampleEveryStage", "OcioGradingTone", 0.55);
  PrintRatio(reporter, "OursBatchEveryStage", "OcioGradingTone", 0.12);
  PrintRatio(reporter, "OursBatchDefaults", "OcioCdl", 0.15);
  PrintRatio(reporter, "OursPerSampleDefaults", "OcioCdl", 0.25);
  benchmark::Shutdown();
  return 0;
}
