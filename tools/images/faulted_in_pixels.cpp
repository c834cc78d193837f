#include "tools/images/faulted_in_pixels.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "tools/common/shading_pool.h"

namespace {

// Below this the faults cost less than waking threads.
constexpr std::size_t kWorthwhileBytes = 16u << 20;
// Mapping pages in takes a lock of the process's memory map that many threads contend for: past a few, more are no
// faster.
constexpr int kMostThreads = 4;

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it, and the resize then faults the pages in
#endif

}  // namespace

void ResizeFaultedIn(std::vector<float>& pixels, std::size_t count, int threads) {
  if (count * sizeof(float) < kWorthwhileBytes || !pixels.empty()) {
    pixels.resize(count);
    return;
  }
  pixels.reserve(count);
  // Whole pages of the reserved storage only: the range is handed to the kernel, no element is touched before the
  // resize below, and a refusal leaves the buffer as it was.
  const long pageSize = sysconf(_SC_PAGESIZE);
  const std::uintptr_t page = pageSize > 0 ? static_cast<std::uintptr_t>(pageSize) : 4096;
  const auto start = reinterpret_cast<std::uintptr_t>(pixels.data());
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t end = (start + count * sizeof(float)) / page * page;
  if (end > first) {
    const std::uintptr_t pages = (end - first) / page;
    const int parts = std::clamp(threads, 1, kMostThreads);
    // Part i maps in pages [i * pages / parts, (i + 1) * pages / parts).
    const auto boundary = [&](int part) {
      return first + pages * static_cast<std::uintptr_t>(part) / static_cast<std::uintptr_t>(parts) * page;
    };
    ShadingPool::Shared().Run(parts, [&](int part) {
      const std::uintptr_t from = boundary(part), to = boundary(part + 1);
      if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    });
  }
  pixels.resize(count);
}
