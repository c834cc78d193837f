#pragma once
// The built-in test chart, the background when no picture is given: hue sweeps at full and half saturation,
// red, green and blue ramps, a smooth and a stepped grey ramp, skin-like patches and saturated patches.

#include "tools/images/rgba_image.h"

constexpr int kTestChartWidth = 1024;
constexpr int kTestChartHeight = 576;

// The chart at any size (each pixel sampled at its centre), alpha 1 everywhere.
RgbaImage MakeTestChart(int width, int height);
