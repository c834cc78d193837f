/*
 * Offers the same pair of loops marked as always runnable, with no processor check.
 */
#include "bench/engine/power_bench_lanes.h"
#include "tests/shared/lane_power_rows.h"

namespace huewright::bench {

LanePowerRow BaselineLanePowerRow() { return {"baseline", true, &testing::LanePowerRow, &testing::LibraryLanePowerRow}; }

}  // namespace huewright::bench
