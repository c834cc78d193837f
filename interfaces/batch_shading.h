#pragma once

// The map's batch shading: many pixels of a render in one call, each exactly what the map's EvalColor gives
// for that pixel's shading context (sub-maps and texture-output filter included). A tool finds it with the
// map's GetInterface(kBatchShadingInterfaceId) and falls back to EvalColor per pixel when a map lacks it.
// Standard library only, so any tool can include it.

namespace huewright {

inline constexpr unsigned long kBatchShadingInterfaceId = 0x48570B01;

// A run of pixels along one row of a width x height render at one time, as the per-pixel shading contexts of
// the host stand-in describe them (UV at each pixel's centre, v = 1 at the top row).
struct PixelRow {
  int firstX = 0;
  int y = 0;
  int count = 0;
  int width = 0;
  int height = 0;
  int time = 0;
};

class IBatchShading {
 public:
  // Writes row.count RGBA colours, four floats each, to rgbaOut. Safe to call from many threads at once for one
  // map, like EvalColor; the map must have been updated for row.time.
  virtual void ShadePixelRow(const PixelRow& row, float* rgbaOut) = 0;

 protected:
  ~IBatchShading() = default;
};

}  // namespace huewright
