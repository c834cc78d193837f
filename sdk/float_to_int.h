#pragma once

#include <climits>
#include <cmath>

// Float-to-integer conversions for values that come from users and scripts: a cast of not-a-number or of a value
// outside the int range is undefined, so those give 0 or saturate instead.

inline int TruncateToInt(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0f) return INT_MAX;
  if (v <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(v);
}

inline int RoundToInt(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483520.0f) return INT_MAX;
  if (v <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(std::lround(v));
}
