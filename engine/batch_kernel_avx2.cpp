// Built with -mavx2 (and no fused multiply-add); only called on processors that report AVX2.
#define HUEWRIGHT_LANES lanes_avx2
#include "engine/batch_kernels.h"
#include "engine/lane_stages.h"

namespace huewright {

BatchKernel Avx2BatchKernel() { return {lanes_avx2::kLaneCount, &lanes_avx2::EvalRun}; }

}  // namespace huewright
