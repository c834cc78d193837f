/*
 * Pairs the two lane power loops with a runtime check that requires both AVX2 and FMA.
 */
#include "bench/engine/power_bench_lanes.h"
#include "tests/shared/lane_power_rows.h"

namespace huewright::bench {

LanePowerRow Avx2LanePowerRow() { return {"avx2", __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"), &testing::LanePowerRow, &testing::LibraryLanePowerRow}; }

}  // namespace huewright::bench
