// Built with -mavx2 (and no fused multiply-add); only called on processors that report AVX2.
#include "engine/batch_kernel_body.h"
#include "engine/batch_kernels.h"

namespace huewright {

BatchKernel Avx2BatchKernel() { return {"avx2", lanes::kLaneCount, &lanes::EvalRun}; }

}  // namespace huewright
