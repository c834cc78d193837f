// Built with -mavx512f -mavx512dq (and no fused multiply-add); only called on processors that report AVX-512.
#include "engine/batch_kernel_body.h"
#include "engine/batch_kernels.h"

namespace huewright {

BatchKernel Avx512BatchKernel() { return {"avx512", lanes::kLaneCount, &lanes::EvalRun}; }

}  // namespace huewright
