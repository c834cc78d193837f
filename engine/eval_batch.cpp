#include "engine/eval_batch.h"

#include <algorithm>
#include <array>

#include "engine/batch_kernels.h"

namespace huewright {
namespace {

const BatchKernel& TheKernel() {
  static const BatchKernel kernel = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq")
                                        ? Avx512BatchKernel()
                                    : __builtin_cpu_supports("avx2") ? Avx2BatchKernel()
                                                                     : BaselineBatchKernel();
  return kernel;
}

constexpr std::size_t kMostLanes = 16;

}  // namespace

void EvalChannelsBatch(const AColor* background, const AColor* foreground, const AColor* foregroundB,
                       std::size_t count, const PreparedGrade& grade, AColor* out) {
  const BatchKernel& kernel = TheKernel();
  const std::size_t whole = count - count % kernel.laneCount;
  if (whole > 0) kernel.run(background, foreground, foregroundB, whole, grade, out);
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
  std::copy_n(tailOut.begin(), left, out + whole);
}

}  // namespace huewright
