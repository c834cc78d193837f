/*
 * Turns a pixel position into the context a map is evaluated with.
 */
#include "sdk/shade_context.h"

ShadeContext MakePixelShadeContext(int x, int y, int width, int height, TimeValue t) {
  ShadeContext sc;
  sc.xshade = x;
  sc.yshade = y;
  sc.SetTime(t);
  const float w = width > 0 ? static_cast<float>(width) : 1.0f;
  const float h = height > 0 ? static_cast<float>(height) : 1.0f;
  // Pixel (0, 0) of a 4 × 2 image gets u = 0.5 / 4 = 0.125 and v = 1 - 0.5 / 2 = 0.75.
  const float u = (static_cast<float>(x) + 0.5f) / w;
  const float v = 1.0f - (static_cast<float>(y) + 0.5f) / h;
  sc.SetUVW(Point3(u, v, 0.0f));
  sc.SetPoint(Point3(u, v, 0.0f));
  return sc;
}
