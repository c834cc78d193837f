// Built with -mavx2 -mfma (contraction stays off: only the power asks for fused multiply-adds); only called on
// processors that report AVX2 and FMA.
#include "engine/batch_kernel_body.h"
#include "engine/batch_kernels.h"

namespace huewright {

BatchKernel Avx2BatchKernel() { return {"avx2", lanes::kLaneCount, &lanes::EvalRun}; }

}  // namespace huewright
