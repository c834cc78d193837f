#pragma once

#include <cstdint>

// The list parameters' values, stored as the 0-based index of the panel's list item, and the tonal ranges.

namespace huewright {

enum class ChannelOp : std::int32_t {
  PassThrough = 0,  // "Do Nothing (Pass Through BG)"
  Red = 1,
  Green = 2,
  Blue = 3,
  Alpha = 4,
  Black = 5,    // "Black (0)"
  White = 6,    // "White (1.0)"
  MidGrey = 7,  // "Mid Grey (0.5)"
  Hue = 8,
  Luminance = 9,  // "Luminance (from HLS)"
  Value = 10,     // "Value (from HSV)"
  Saturation = 11,
};

enum class ChannelSource : std::int32_t {
  Background = 0,   // "BG"
  Foreground = 1,   // "FG"
  ForegroundB = 2,  // "FG (B)"
};

enum class GlobalOp : std::int32_t {
  Copy = 0,  // "Copy (Replace)"
  Screen = 1,
  Add = 2,
  Multiply = 3,
  Subtract = 4,
  InvertCopy = 5,  // "Invert + Copy"
  Divide = 6,
  HlsWorkingMode = 7,
  HsvWorkingMode = 8,
};

enum class ToneRange : std::int32_t {
  Shadows = 0,
  Midtones = 1,
  Highlights = 2,
};

}  // namespace huewright
