#pragma once

// The single-precision power, correctly rounded (to nearest, ties to even) for every pair of floats, with the
// special cases of C's powf: x^±0 = 1 and 1^y = 1 even for a not-a-number, a negative base to an integer
// exponent takes the exponent's parity, to a non-integer one it is not-a-number, and the zeros and infinities
// follow the signs. Its results depend on no library, so they are the same on every machine; the lane form
// (engine/lane_power.h) gives the same bits lane by lane.

#include "engine/power_exponent.h"

namespace huewright {

float Power(float x, float y);

// The same for an exponent prepared once for many bases: the exponent's own tests are not made again.
float Power(float x, const PowerExponent& exponent);

}  // namespace huewright
