#pragma once

// The power's two paths, apart, for its tests and benchmarks: whether the fast path settles a pair, and the
// precise path that takes the pairs it does not (both for x positive and finite, y finite and not zero).

namespace huewright::power_paths {

bool FastPathDecides(float x, float y);
float PrecisePath(float x, float y);

}  // namespace huewright::power_paths
