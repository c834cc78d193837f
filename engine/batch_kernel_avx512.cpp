// Built with -mavx512f -mavx512dq (and no fused multiply-add); only called on processors that report AVX-512.
#define HUEWRIGHT_LANES lanes_avx512
#include "engine/batch_kernels.h"
#include "engine/lane_stages.h"

namespace huewright {

BatchKernel Avx512BatchKernel() { return {lanes_avx512::kLaneCount, &lanes_avx512::EvalRun}; }

}  // namespace huewright
