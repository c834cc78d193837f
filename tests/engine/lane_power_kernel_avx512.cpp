/*
 * Pairs the shared row functions with this build's vector width, runnable only with both AVX-512 F
 * and DQ.
 */
#include "tests/engine/lane_power_kernels.h"
#include "tests/shared/lane_power_rows.h"

namespace huewright::testing {

LanePowerKernel Avx512LanePower() {
  return {"avx512", std::experimental::native_simd<float>::size(), &LanePowerRow,
          __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq"), &LanePowerOfThreeRow, &LanePowerPairRow};
}

}  // namespace huewright::testing
