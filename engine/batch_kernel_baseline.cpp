/*
 * Hands out this build's own EvalRun together with its lane count.
 */
#include "engine/batch_kernel_body.h"
#include "engine/batch_kernels.h"

namespace huewright {

BatchKernel BaselineBatchKernel() { return {"baseline", lanes::kLaneCount, &lanes::EvalRun}; }

}  // namespace huewright
