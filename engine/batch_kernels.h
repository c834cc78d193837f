#pragma once

#include <cstddef>
#include <vector>

#include "engine/color.h"
#include "engine/prepared_grade.h"

// The batch path built for more than one instruction set; the batch entry picks the widest the processor runs,
// unless the environment variable HUEWRIGHT_BATCH_KERNEL names another the processor runs ("baseline", "avx2",
// "avx512"), which lets tests and benchmarks run a whole program on one kernel.

namespace huewright {

struct BatchKernel {
  const char* name;
  std::size_t laneCount;
  // count samples, count a multiple of laneCount.
  void (*run)(const AColor* background, const AColor* foreground, const AColor* foregroundB, std::size_t count,
              const PreparedGrade& grade, AColor* out);
};

BatchKernel BaselineBatchKernel();  // the compiler's baseline vectors (SSE2 on x86-64)
BatchKernel Avx2BatchKernel();      // 256-bit vectors, for processors with AVX2 and FMA
BatchKernel Avx512BatchKernel();    // 512-bit vectors, for processors with AVX-512 (F and DQ)

// Every kernel this processor runs, the baseline one first and the widest last.
std::vector<BatchKernel> RunnableBatchKernels();

// The kernel the batch entry uses: the one HUEWRIGHT_BATCH_KERNEL names when this processor runs it, otherwise
// the widest. Decided once per process.
const BatchKernel& ChosenBatchKernel();

}  // namespace huewright
