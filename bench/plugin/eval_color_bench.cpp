// EvalColor of a map loaded the host's way, with image sub-maps, per shading sample; and shading alone of a
// 3840 x 2160 picture in memory through the map's batch interface on 1 to 15 threads, for its scaling.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sdk/class_desc.h"
#include "sdk/module_loader.h"
#include "sdk/param_block.h"
#include "sdk/stand_in_texmaps.h"
#include "sdk/texmap.h"
#include "interfaces/batch_shading.h"
#include "tests/shared/every_stage_active.h"

namespace {

constexpr int kSide = 256;

std::vector<float> Gradient(float blue, int width = kSide, int height = kSide) {
  std::vector<float> rgba;
  rgba.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      rgba.insert(rgba.end(), {static_cast<float>(x) / static_cast<float>(width),
                               static_cast<float>(y) / static_cast<float>(height), blue, 1.0f});
    }
  }
  return rgba;
}

struct LoadedMap {
  std::unique_ptr<PluginModule> module;
  Texmap* map = nullptr;

  explicit LoadedMap(int imageWidth = kSide, int imageHeight = kSide) {
    std::string error;
    module = PluginModule::Load(HUEWRIGHT_MODULE_PATH, &error);
    if (module == nullptr) {
      std::fprintf(stderr, "bench_plugin: error: %s\n", error.c_str());
      return;
    }
    auto* desc = dynamic_cast<ClassDesc2*>(module->LibClassDesc(0));
    map = dynamic_cast<Texmap*>(static_cast<Animatable*>(desc->Create(FALSE)));
    for (int slot = 0; slot < 2; ++slot) {
      auto* image = new ImageTexmap;
      image->SetImage(imageWidth, imageHeight, Gradient(0.3f * static_cast<float>(slot + 1), imageWidth, imageHeight));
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

void Shade(benchmark::State& state, LoadedMap& loaded) {
  Interval valid = FOREVER;
  loaded.map->Update(0, valid);
  int pixel = 0;
  for (auto _ : state) {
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

// A 3840 x 2160 render of every stage, row by row through the batch interface, the rows shared out over
// state.range(0) threads: only shading, the sub-maps' pictures already in memory.
void BM_ShadeUhdEveryStage(benchmark::State& state) {
  constexpr int kWidth = 3840;
  constexpr int kHeight = 2160;
  static LoadedMap loaded(kWidth, kHeight);
  if (loaded.map == nullptr) return state.SkipWithError("module did not load");
  for (const auto& setting : huewright::testing::kEveryStageActive) loaded.Set(setting.name, setting.value);
  Interval valid = FOREVER;
  loaded.map->Update(0, valid);
  auto* batch = static_cast<huewright::IBatchShading*>(loaded.map->GetInterface(huewright::kBatchShadingInterfaceId));
  if (batch == nullptr) return state.SkipWithError("no batch interface");
  static std::vector<float> picture(static_cast<std::size_t>(kWidth) * kHeight * 4);
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::atomic<int> nextRow{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
      workers.emplace_back([&] {
        for (int y = nextRow++; y < kHeight; y = nextRow++) {
          batch->ShadePixelRow({.firstX = 0, .y = y, .count = kWidth, .width = kWidth, .height = kHeight},
                               &picture[static_cast<std::size_t>(y) * kWidth * 4]);
        }
      });
    }
    for (std::thread& worker : workers) worker.join();
    benchmark::DoNotOptimize(picture.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ShadeUhdEveryStage)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(15)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
