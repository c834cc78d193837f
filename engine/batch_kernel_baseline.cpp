#define HUEWRIGHT_LANES lanes_baseline
#include "engine/batch_kernels.h"
#include "engine/lane_stages.h"

namespace huewright {

BatchKernel BaselineBatchKernel() { return {lanes_baseline::kLaneCount, &lanes_baseline::EvalRun}; }

}  // namespace huewright
