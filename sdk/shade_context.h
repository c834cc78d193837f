#pragma once
// The shading point a map is evaluated at: time, position and texture coordinates.

#include "sdk/max_types.h"

class ShadeContext {
 public:
  int mode = 0;
  int xshade = 0, yshade = 0;

  TimeValue CurTime() const { return time; }
  Point3 P() const { return point; }
  // Channel 1 is the only texture channel the stand-in carries; every channel answers it.
  Point3 UVW(int channel = 1) const {
    (void)channel;
    return uvw;
  }

  void SetTime(TimeValue t) { time = t; }
  void SetPoint(const Point3& p) { point = p; }
  void SetUVW(const Point3& uv) { uvw = uv; }

 private:
  TimeValue time = 0;
  Point3 point;
  Point3 uvw;
};

// The context for pixel (x, y) of a width × height render: UV at the pixel's centre, v = 1 at the top row,
// because the host's UV space runs bottom-up while images run top-down.
ShadeContext MakePixelShadeContext(int x, int y, int width, int height, TimeValue t = 0);
