#pragma once

// Colour value types of the engine. Neither type clamps: components outside [0, 1] are carried as they are.
// HLS and HSV colours travel in r, g, b of an AColor (HLS: hue, lightness, saturation; HSV: hue, saturation,
// value), alpha in a.

namespace huewright {

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
};

struct AColor {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  constexpr AColor() = default;
  constexpr AColor(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
  constexpr AColor(Color c, float alpha) : r(c.r), g(c.g), b(c.b), a(alpha) {}
};

constexpr AColor operator+(const AColor& x, const AColor& y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
constexpr AColor operator-(const AColor& x, const AColor& y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
constexpr AColor operator*(const AColor& x, const AColor& y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
constexpr AColor operator/(const AColor& x, const AColor& y) { return {x.r / y.r, x.g / y.g, x.b / y.b, x.a / y.a}; }
constexpr AColor operator*(const AColor& x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }

// The components of a colour in HLS or HSV form, by name; any colour type with r, g, b (the engine's and the
// batch path's lanes).
template <class C> constexpr auto& Hue(C& c) { return c.r; }
template <class C> constexpr auto& Lightness(C& hls) { return hls.g; }
template <class C> constexpr auto& HlsSaturation(C& hls) { return hls.b; }
template <class C> constexpr auto& HsvSaturation(C& hsv) { return hsv.g; }
template <class C> constexpr auto& HsvValue(C& hsv) { return hsv.b; }

// The minuend of "Screen" and "Invert + Copy".
inline constexpr AColor kOpaqueWhite{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace huewright
