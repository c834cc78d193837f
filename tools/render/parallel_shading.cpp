#include "tools/render/parallel_shading.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "interfaces/batch_shading.h"
#include "sdk/texmap.h"
#include "tools/common/shading_pool.h"

namespace {

// Fewer pixels than this a thread are shaded by fewer threads.
constexpr long long kPixelsPerThread = 1024;
constexpr std::chrono::milliseconds kProgressEvery{100};

// The map's own batch shading where it offers one, else EvalColor per pixel, as a host does.
huewright::IBatchShading* BatchShadingOf(Texmap& map) {
  return static_cast<huewright::IBatchShading*>(map.GetInterface(huewright::kBatchShadingInterfaceId));
}

void ShadeRow(Texmap& map, huewright::IBatchShading* batch, int y, int x0, int x1, int width, int height,
              TimeValue time, float* out) {
  if (batch != nullptr) {
    batch->ShadePixelRow({.firstX = x0, .y = y, .count = x1 - x0, .width = width, .height = height, .time = time},
                         out);
    return;
  }
  for (int x = x0; x < x1; ++x, out += 4) {
    ShadeContext context = MakePixelShadeContext(x, y, width, height, time);
    const AColor color = map.EvalColor(context);
    out[0] = color.r;
    out[1] = color.g;
    out[2] = color.b;
    out[3] = color.a;
  }
}

}  // namespace

ShadingResult ShadeInParallel(Texmap& map, const ShadingRequest& request, const ShadingProgress& progress) {
  const int width = request.width;
  const int height = request.height;
  if (width <= 0 || height <= 0) return {};
  const long long span = request.spanPixels > 0 ? std::min(request.spanPixels, width) : width;
  const long long spansPerRow = (width + span - 1) / span;
  const long long totalSpans = spansPerRow * height;
  // A small request shades on the calling thread alone: waking helpers would take longer than the work.
  const long long pixels = static_cast<long long>(width) * height;
  const long long worthwhile = std::min(totalSpans, (pixels + kPixelsPerThread - 1) / kPixelsPerThread);
  const int threads = static_cast<int>(std::clamp<long long>(request.threads, 1, std::max(1LL, worthwhile)));

  huewright::IBatchShading* const batch = BatchShadingOf(map);
  std::atomic<long long> nextSpan{0};
  std::atomic<long long> spansDone{0};
  const auto start = std::chrono::steady_clock::now();
  auto lastProgress = start;

  auto shade = [&](int participant) {
    for (;;) {
      const long long spanIndex = nextSpan.fetch_add(1, std::memory_order_relaxed);
      if (spanIndex >= totalSpans) break;
      const int y = static_cast<int>(spanIndex / spansPerRow);
      const int x0 = static_cast<int>((spanIndex % spansPerRow) * span);
      const int x1 = static_cast<int>(std::min<long long>(x0 + span, width));
      float* out = request.rgbaOut + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x0)) * 4;
      ShadeRow(map, batch, y, x0, x1, width, height, request.time, out);
      const long long done = spansDone.fetch_add(1, std::memory_order_relaxed) + 1;
      // The calling thread reports progress between its spans.
      if (participant == 0 && progress) {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastProgress >= kProgressEvery) {
          lastProgress = now;
          progress(static_cast<double>(done) / static_cast<double>(totalSpans));
        }
      }
    }
  };
  ShadingPool::Shared().Run(threads, shade);
  const auto end = std::chrono::steady_clock::now();
  return {std::chrono::duration<double>(end - start).count(), threads};
}

ShadingResult ShadeRowsInOrder(Texmap& map, const ShadingRequest& request, int runRows, const RowDelivery& deliver,
                               const ShadingProgress& progress) {
  const int width = request.width;
  const int height = request.height;
  if (width <= 0 || height <= 0) return {};
  const int run = std::clamp(runRows, 1, height);
  // Two runs: a run starts at a multiple of `run`, so it never wraps around the ring's end.
  const int window = std::min(2 * run, height);
  const int threads = std::clamp(request.threads, 1, height);
  const std::size_t rowFloats = static_cast<std::size_t>(width) * 4;
  // Row y lives in slot y % window until it has been delivered.
  std::vector<float> ring(rowFloats * static_cast<std::size_t>(window));
  std::vector<char> rowReady(static_cast<std::size_t>(window), 0);
  huewright::IBatchShading* const batch = BatchShadingOf(map);

  std::mutex mutex;
  std::condition_variable rowShaded;    // a worker finished a row
  std::condition_variable roomAhead;    // rows were delivered, slots are free
  int nextRow = 0;                      // the next row a worker may claim
  int deliveredRows = 0;                // rows before this one have been handed over
  bool stop = false;
  auto stopAll = [&] {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    roomAhead.notify_all();
    rowShaded.notify_all();
  };

  auto shade = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      if (stop || nextRow >= height) return;
      const int y = nextRow;
      if (y >= deliveredRows + window) {
        roomAhead.wait(lock);
        continue;
      }
      ++nextRow;
      const std::size_t slot = static_cast<std::size_t>(y % window);
      lock.unlock();
      try {
        ShadeRow(map, batch, y, 0, width, width, height, request.time, ring.data() + slot * rowFloats);
      } catch (...) {
        stopAll();
        throw;
      }
      lock.lock();
      rowReady[slot] = 1;
      rowShaded.notify_one();
    }
  };

  // The calling thread hands the rows over, a whole run at a time, while the pool's threads shade the next run.
  auto handOver = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    while (deliveredRows < height && !stop) {
      const std::size_t first = static_cast<std::size_t>(deliveredRows % window);
      const int count = std::min(run, height - deliveredRows);
      int ready = 0;
      while (ready < count && rowReady[first + static_cast<std::size_t>(ready)]) ++ready;
      if (ready < count) {
        rowShaded.wait_for(lock, kProgressEvery);
        if (progress) {
          const double fraction = static_cast<double>(deliveredRows) / static_cast<double>(height);
          lock.unlock();
          progress(fraction);
          lock.lock();
        }
        continue;
      }
      lock.unlock();
      deliver(deliveredRows, count, ring.data() + first * rowFloats);
      if (progress) progress(static_cast<double>(deliveredRows + count) / static_cast<double>(height));
      lock.lock();
      for (int i = 0; i < count; ++i) rowReady[first + static_cast<std::size_t>(i)] = 0;
      deliveredRows += count;
      roomAhead.notify_all();
    }
  };

  const auto start = std::chrono::steady_clock::now();
  ShadingPool::Shared().Run(threads + 1, [&](int participant) {
    if (participant > 0) {
      shade();
      return;
    }
    try {
      handOver();
    } catch (...) {
      stopAll();
      throw;
    }
  });
  const auto end = std::chrono::steady_clock::now();
  return {std::chrono::duration<double>(end - start).count(), threads};
}
