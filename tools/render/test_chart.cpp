/*
 * Computes a picture from formulas and two small patch tables, one pixel at a time, with no state
 * kept between pixels. Each pixel's centre becomes a position u, v between 0 and 1; v picks a
 * horizontal band, and u runs along it as hue, ramp value or patch number. Because positions are
 * fractions, the layout scales with the size asked for.
 */
#include "tools/render/test_chart.h"

#include <array>
#include <cmath>

namespace {

struct Rgb {
  float r, g, b;
};

constexpr Rgb kChartSurround{0.18f, 0.18f, 0.18f};

// A spread of light to dark skin tones, as display values.
constexpr std::array<Rgb, 6> kSkinPatches{{{0.96f, 0.80f, 0.69f},
                                           {0.90f, 0.72f, 0.60f},
                                           {0.80f, 0.60f, 0.46f},
                                           {0.67f, 0.48f, 0.35f},
                                           {0.50f, 0.34f, 0.24f},
                                           {0.33f, 0.22f, 0.16f}}};

constexpr std::array<Rgb, 6> kSaturatedPatches{{{1.0f, 0.0f, 0.0f},
                                                {0.0f, 1.0f, 0.0f},
                                                {0.0f, 0.0f, 1.0f},
                                                {0.0f, 1.0f, 1.0f},
                                                {1.0f, 0.0f, 1.0f},
                                                {1.0f, 1.0f, 0.0f}}};

// Hue in turns, saturation and value in 0..1.
Rgb HueColor(float hue, float saturation) {
  const float sector = hue * 6.0f;
  const float wrapped = sector - 6.0f * std::floor(sector / 6.0f);
  const float fraction = wrapped - std::floor(wrapped);
  // Hue 0.25 at saturation 0.5 has sector 1.5, so index 1 and fraction 0.5; falling is 0.75 and
  // low 0.5, which gives 0.75, 1, 0.5. The remainder keeps the index in 0 to 5 should wrapped
  // round up to 6.
  const int index = static_cast<int>(std::floor(wrapped)) % 6;
  const float low = 1.0f - saturation;
  const float falling = 1.0f - saturation * fraction;
  const float rising = 1.0f - saturation * (1.0f - fraction);
  switch (index) {
    case 0: return {1.0f, rising, low};
    case 1: return {falling, 1.0f, low};
    case 2: return {low, 1.0f, rising};
    case 3: return {low, falling, 1.0f};
    case 4: return {rising, low, 1.0f};
    default: return {1.0f, low, falling};
  }
}

// A row of equal patches across the chart with margins between them; the surround elsewhere.
template <std::size_t N>
Rgb PatchRow(const std::array<Rgb, N>& patches, float u) {
  const float slot = u * static_cast<float>(N);
  const auto index = static_cast<std::size_t>(slot);
  const float within = slot - static_cast<float>(index);
  // With six patches, u 0.25 gives slot 1.5, the middle of patch 1, while u 0.17 gives 1.02 and
  // falls in the margin. The index test guards the table should u reach 1.
  if (index >= N || within < 0.08f || within > 0.92f) return kChartSurround;
  return patches[index];
}

// Bands from top to bottom, as fractions of the height.
Rgb ChartColor(float u, float v) {
  if (v < 0.18f) return HueColor(u, 1.0f);
  if (v < 0.26f) return HueColor(u, 0.5f);
  if (v < 0.34f) return {u, 0.0f, 0.0f};
  if (v < 0.42f) return {0.0f, u, 0.0f};
  if (v < 0.50f) return {0.0f, 0.0f, u};
  if (v < 0.60f) return {u, u, u};
  if (v < 0.68f) {
    // Eleven steps from 0 to 1 in tenths: u 0.5 gives floor(5.5) / 10, so 0.5. This needs u below
    // 1, as u 1 would give 1.1.
    const float step = std::floor(u * 11.0f) / 10.0f;
    return {step, step, step};
  }
  if (v < 0.70f) return kChartSurround;
  if (v < 0.84f) return PatchRow(kSkinPatches, u);
  if (v < 0.86f) return kChartSurround;
  return PatchRow(kSaturatedPatches, u);
}

}  // namespace

RgbaImage MakeTestChart(int width, int height) {
  RgbaImage chart;
  chart.width = width;
  chart.height = height;
  // Each factor is widened before multiplying, so the product is not computed in int, where a
  // large picture could overflow.
  chart.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
    for (int x = 0; x < width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
      const Rgb color = ChartColor(u, v);
      float* pixel = chart.Pixel(x, y);
      pixel[0] = color.r;
      pixel[1] = color.g;
      pixel[2] = color.b;
      pixel[3] = 1.0f;
    }
  }
  return chart;
}
