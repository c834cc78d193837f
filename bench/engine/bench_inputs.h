#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <random>

#include "engine/color.h"

// The inputs the engine's benchmarks and the anchors share, so their figures are over the same colours.

namespace huewright::bench {

constexpr std::size_t kInputCount = 256;  // a power of two, so the index wraps with a mask; fits in L1 with room

struct Inputs {
  std::array<huewright::AColor, kInputCount> background;
  std::array<huewright::AColor, kInputCount> foreground;
  std::array<huewright::AColor, kInputCount> foregroundB;
};

// Independent random colours: the worst case for branch prediction.
inline const Inputs& RandomInputs() {
  static const Inputs inputs = [] {
    Inputs made{};
    std::mt19937 random(2026);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (std::size_t i = 0; i < kInputCount; ++i) {
      made.background[i] = {unit(random), unit(random), unit(random), 1.0f};
      made.foreground[i] = {unit(random), unit(random), unit(random), 1.0f};
      made.foregroundB[i] = {unit(random), unit(random), unit(random), 1.0f};
    }
    return made;
  }();
  return inputs;
}

// Colours that drift slowly from sample to sample, as neighbouring pixels of an image do.
inline const Inputs& CoherentInputs() {
  static const Inputs inputs = [] {
    Inputs made{};
    for (std::size_t i = 0; i < kInputCount; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(kInputCount);
      const float wave = 0.5f + 0.45f * std::sin(6.2831853f * t);
      made.background[i] = {wave, 0.3f + 0.6f * t, 0.8f - 0.5f * t, 1.0f};
      made.foreground[i] = {0.2f + 0.7f * t, wave, 0.5f, 1.0f};
      made.foregroundB[i] = {0.5f, 0.9f - 0.8f * t, wave, 1.0f};
    }
    return made;
  }();
  return inputs;
}

}  // namespace huewright::bench
