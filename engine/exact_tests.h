#pragma once

#include <bit>
#include <cstdint>

// Exact comparisons with 0 and 1 read from the bit pattern, for the stages' entry tests on their settings. Each
// term is 0 exactly when the float comparison holds (both zeros equal 0, only 1.0f equals 1, a not-a-number
// equals neither), so several terms OR together into one test and one jump instead of a compare and jump each.

namespace huewright {

// 0 exactly when x == 0.0f.
inline std::uint32_t ZeroTerm(float x) { return std::bit_cast<std::uint32_t>(x) << 1; }

// 0 exactly when x == 1.0f.
inline std::uint32_t OneTerm(float x) { return std::bit_cast<std::uint32_t>(x) ^ std::bit_cast<std::uint32_t>(1.0f); }

// strength == 0, multiplier == 1 and offset == 0, all three: the neutral settings of a tint stage.
inline bool TintSettingsNeutral(float strength, float multiplier, float offset) {
  return (ZeroTerm(strength) | OneTerm(multiplier) | ZeroTerm(offset)) == 0;
}

}  // namespace huewright
