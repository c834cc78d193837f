#pragma once

#include <cmath>

namespace huewright {

// The single-precision power, skipping the library call for an exponent of exactly 1: the library's power of a
// float to 1 is that float, bit for bit, for every non-NaN float, so the skip changes no result.
inline float SinglePower(float base, float exponent) { return exponent == 1.0f ? base : std::pow(base, exponent); }

}  // namespace huewright
