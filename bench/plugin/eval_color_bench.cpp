// EvalColor of a map loaded the host's way, with image sub-maps, per shading sample.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sdk/class_desc.h"
#include "sdk/module_loader.h"
#include "sdk/param_block.h"
#include "sdk/stand_in_texmaps.h"
#include "sdk/texmap.h"
#include "tests/shared/every_stage_active.h"

namespace {

constexpr int kSide = 256;

// Rows run top to bottom, four floats a pixel: red grows with x and green with y, both ending at
// 255/256, just below 1.
std::vector<float> Gradient(float blue) {
  std::vector<float> rgba;
  rgba.reserve(static_cast<std::size_t>(kSide * kSide * 4));
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      rgba.insert(rgba.end(), {static_cast<float>(x) / kSide, static_cast<float>(y) / kSide, blue, 1.0f});
    }
  }
  return rgba;
}

// The destructor body runs before the members are destroyed, so the map is deleted while the
// module that created it is still held. When loading fails, map stays null, and callers must test
// it before using Set or Shade.
struct LoadedMap {
  std::unique_ptr<PluginModule> module;
  Texmap* map = nullptr;

  LoadedMap() {
    std::string error;
    module = PluginModule::Load(HUEWRIGHT_MODULE_PATH, &error);
    if (module == nullptr) {
      std::fprintf(stderr, "bench_plugin: error: %s\n", error.c_str());
      return;
    }
    auto* desc = dynamic_cast<ClassDesc2*>(module->LibClassDesc(0));
    // dynamic_cast cannot start from a void pointer, so the result is first taken as an
    // Animatable.
    map = dynamic_cast<Texmap*>(static_cast<Animatable*>(desc->Create(FALSE)));
    for (int slot = 0; slot < 2; ++slot) {
      auto* image = new ImageTexmap;
      // Blue is 0.3 for slot 0 and 0.6 for slot 1, so the two images differ.
      image->SetImage(kSide, kSide, Gradient(0.3f * static_cast<float>(slot + 1)));
      map->SetSubTexmap(slot, image);
    }
  }
  ~LoadedMap() {
    if (map != nullptr) map->DeleteThis();
  }
  template <class T>
  void Set(const char* name, T value) {
    IParamBlock2* block = map->GetParamBlock(0);
    block->SetValue(block->FindParamByName(name), 0, value);
  }
};

// Update runs once, outside the timed loop, so parameters must be set before this call; building
// each shade context is inside the timing.
void Shade(benchmark::State& state, LoadedMap& loaded) {
  Interval valid = FOREVER;
  loaded.map->Update(0, valid);
  int pixel = 0;
  for (auto _ : state) {
    // Walks the image row by row: pixel 255 is (255, 0), 256 is (0, 1), and 65536 wraps back to
    // (0, 0).
    ShadeContext sc = MakePixelShadeContext(pixel % kSide, (pixel / kSide) % kSide, kSide, kSide);
    benchmark::DoNotOptimize(loaded.map->EvalColor(sc));
    ++pixel;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_EvalColorDefaults(benchmark::State& state) {
  LoadedMap loaded;
  if (loaded.map == nullptr) return state.SkipWithError("module did not load");
  Shade(state, loaded);
}
BENCHMARK(BM_EvalColorDefaults);

void BM_EvalColorEveryStage(benchmark::State& state) {
  LoadedMap loaded;
  if (loaded.map == nullptr) return state.SkipWithError("module did not load");
  for (const auto& setting : huewright::testing::kEveryStageActive) loaded.Set(setting.name, setting.value);
  Shade(state, loaded);
}
BENCHMARK(BM_EvalColorEveryStage);

}  // namespace

BENCHMARK_MAIN();
