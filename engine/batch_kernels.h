#pragma once

#include <cstddef>

#include "engine/color.h"
#include "engine/prepared_grade.h"

// The batch path built for more than one instruction set; the batch entry picks the widest the processor runs.

namespace huewright {

struct BatchKernel {
  std::size_t laneCount;
  // count samples, count a multiple of laneCount.
  void (*run)(const AColor* background, const AColor* foreground, const AColor* foregroundB, std::size_t count,
              const PreparedGrade& grade, AColor* out);
};

BatchKernel BaselineBatchKernel();  // the compiler's baseline vectors (SSE2 on x86-64)
BatchKernel Avx2BatchKernel();      // 256-bit vectors, for processors with AVX2
BatchKernel Avx512BatchKernel();    // 512-bit vectors, for processors with AVX-512 (F and DQ)

}  // namespace huewright
