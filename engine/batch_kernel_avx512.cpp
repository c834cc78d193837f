// Built with -mavx512f -mavx512dq (and no fused multiply-add); only called on processors that report AVX-512.
// GCC 12's own _mm512_undefined_ps (behind the lanes' sqrt) initialises a value with itself, which the
// thread-sanitizer build reports as uninitialised use; the intrinsic means it, so the warning is off here.
#pragma GCC diagnostic ignored "-Wuninitialized"
#include "engine/batch_kernel_body.h"
#include "engine/batch_kernels.h"

namespace huewright {

BatchKernel Avx512BatchKernel() { return {"avx512", lanes::kLaneCount, &lanes::EvalRun}; }

}  // namespace huewright
