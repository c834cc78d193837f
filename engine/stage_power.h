#pragma once

#include <type_traits>

#include "engine/lanes.h"
#include "engine/single_power.h"

// The one single-precision power every stage calls, one sample or lanes. An exponent of exactly 1 gives the base
// itself, as the power of a float to 1 is that float for every non-NaN float.

namespace huewright::lanes {
namespace {

template <class V>
inline V RaisePower(const V& base, float exponent) {
  if constexpr (std::is_same_v<V, float>) {
    return SinglePower(base, exponent);
  } else {
    if (exponent == 1.0f) return base;
    return stdx::pow(base, V(exponent));  // the C library's power, lane by lane
  }
}

}  // namespace
}  // namespace huewright::lanes
