/*
 * Pairs the shared row functions with this build's vector width, runnable without a processor
 * check.
 */
#include "tests/engine/lane_power_kernels.h"
#include "tests/shared/lane_power_rows.h"

namespace huewright::testing {

LanePowerKernel BaselineLanePower() {
  return {"baseline", std::experimental::native_simd<float>::size(), &LanePowerRow, true, &LanePowerOfThreeRow, &LanePowerPairRow};
}

}  // namespace huewright::testing
