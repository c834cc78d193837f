/*
 * Grades arrays of samples with a vector kernel picked once per process from what the CPU
 * supports. Full vectors run straight from the caller's arrays. A remainder goes through padded
 * stack copies, so a kernel is only handed multiples of its lane count.
 */
#include "engine/eval_batch.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

namespace huewright {
namespace {

// Sizes the tail's stack arrays, so no kernel's laneCount may exceed it.
constexpr std::size_t kMostLanes = 16;

}  // namespace

std::vector<BatchKernel> RunnableBatchKernels() {
  // The order matters: ChosenBatchKernel falls back to the last entry, and the baseline keeps the
  // list from being empty.
  std::vector<BatchKernel> kernels{BaselineBatchKernel()};
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) kernels.push_back(Avx2BatchKernel());
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq")) kernels.push_back(Avx512BatchKernel());
  return kernels;
}

const BatchKernel& ChosenBatchKernel() {
  // Initialised on the first call, so later changes to the environment variable have no effect.
  static const BatchKernel kernel = [] {
    const std::vector<BatchKernel> runnable = RunnableBatchKernels();
    const char* wanted = std::getenv("HUEWRIGHT_BATCH_KERNEL");
    if (wanted != nullptr) {
      for (const BatchKernel& k : runnable) {
        if (std::string_view(k.name) == wanted) return k;
      }
    }
    return runnable.back();
  }();
  return kernel;
}

void EvalChannelsBatch(const BatchKernel& kernel, const AColor* background, const AColor* foreground,
                       const AColor* foregroundB, std::size_t count, const PreparedGrade& grade, AColor* out) {
  // With 8 lanes and 21 samples, whole is 16 and the tail holds 5.
  const std::size_t whole = count - count % kernel.laneCount;
  if (whole > 0) kernel.run(background, foreground, foregroundB, whole, grade, out);
  // Also ends a count of 0; going on would read background[whole] past the input's end.
  if (whole == count) return;
  // The last few samples, padded with copies of the first of them.
  const std::size_t left = count - whole;
  std::array<AColor, kMostLanes> tailBackground, tailForeground, tailForegroundB, tailOut;
  tailBackground.fill(background[whole]);
  tailForeground.fill(foreground[whole]);
  tailForegroundB.fill(foregroundB[whole]);
  std::copy_n(background + whole, left, tailBackground.begin());
  std::copy_n(foreground + whole, left, tailForeground.begin());
  std::copy_n(foregroundB + whole, left, tailForegroundB.begin());
  kernel.run(tailBackground.data(), tailForeground.data(), tailForegroundB.data(), kernel.laneCount, grade,
             tailOut.data());
  // The padding lanes' results are dropped, so nothing is written beyond out[count - 1].
  std::copy_n(tailOut.begin(), left, out + whole);
}

void EvalChannelsBatch(const AColor* background, const AColor* foreground, const AColor* foregroundB,
                       std::size_t count, const PreparedGrade& grade, AColor* out) {
  EvalChannelsBatch(ChosenBatchKernel(), background, foreground, foregroundB, count, grade, out);
}

}  // namespace huewright
