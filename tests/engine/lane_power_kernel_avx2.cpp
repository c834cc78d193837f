/*
 * Pairs the shared row functions with this build's vector width, runnable only with both AVX2 and
 * FMA.
 */
#include "tests/engine/lane_power_kernels.h"
#include "tests/shared/lane_power_rows.h"

namespace huewright::testing {

LanePowerKernel Avx2LanePower() {
  return {"avx2", std::experimental::native_simd<float>::size(), &LanePowerRow, __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"), &LanePowerOfThreeRow, &LanePowerPairRow};
}

}  // namespace huewright::testing
