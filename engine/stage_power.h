#pragma once

#include <type_traits>

#include "engine/lane_power.h"
#include "engine/lanes.h"
#include "engine/power.h"
#include "engine/power_exponent.h"

// The one single-precision power every stage calls, one sample or lanes: the engine's own, correctly rounded,
// for an exponent the grade prepared once. An exponent of exactly 1 gives the base itself, as the correctly
// rounded power of a float to 1 is that float for every non-NaN float.

namespace huewright::lanes {
namespace {

template <class V>
inline V RaisePower(const V& base, const PowerExponent& exponent) {
  if (exponent.y == 1.0f) return base;
  if constexpr (std::is_same_v<V, float>) {
    return huewright::Power(base, exponent);
  } else {
    return lanes::Power(base, exponent);
  }
}

// Three values to one exponent, as three RaisePower calls give them.
template <class V>
inline void RaisePowers(V& a, V& b, V& c, const PowerExponent& exponent) {
  if (exponent.y == 1.0f) return;
  if constexpr (std::is_same_v<V, float>) {
    a = huewright::Power(a, exponent);
    b = huewright::Power(b, exponent);
    c = huewright::Power(c, exponent);
  } else {
    lanes::PowerOfThree(a, b, c, exponent);
  }
}

// Two values, each to its own exponent other than 1, as two RaisePower calls give them.
template <class V>
inline void RaisePowerPair(V& a, const PowerExponent& ea, V& b, const PowerExponent& eb) {
  if constexpr (std::is_same_v<V, float>) {
    a = huewright::Power(a, ea);
    b = huewright::Power(b, eb);
  } else {
    lanes::PowerOfPair(a, ea, b, eb);
  }
}

}  // namespace
}  // namespace huewright::lanes
