#pragma once
// The preview's picture: a region of the rendered picture reduced to the page's canvas by area, then shown
// through the viewer (exposure, a display transform, a viewer gamma, clipping marks). The viewer only changes
// what is shown; the values it starts from are the render's.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/images/color_spaces.h"
#include "tools/images/rgba_image.h"

// Picture pixels [left, right) x [top, bottom).
struct PictureRegion {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// Out-of-range flags of a preview pixel: some component of some picture pixel it covers lies above 1 or below 0.
enum ClipFlag : std::uint8_t { kAboveOne = 1, kBelowZero = 2 };

struct ReducedPicture {
  RgbaImage values;                 // the region's mean values, one per preview pixel
  std::vector<std::uint8_t> clips;  // ClipFlag bits, one per preview pixel
};

// The region (clamped to the picture, at least one pixel) reduced to at most width x height by the mean of the
// picture pixels each preview pixel covers, partly covered ones weighted by their share. A region smaller than
// the box is kept at its own size. Clip flags look at red, green and blue of every covered pixel. Bands of rows
// go to `threads` threads; each preview pixel is summed alone in one fixed order, so any count gives the same values.
ReducedPicture ReduceByArea(const RgbaImage& picture, PictureRegion region, int width, int height, int threads = 1);

struct ViewerSettings {
  const ColorConversion* display = nullptr;  // null or identity: values as stored
  float exposureStops = 0.0f;                 // colour times 2^stops before the display transform
  float gamma = 1.0f;                         // v^(1/gamma) after it
  bool markClipping = false;
};

struct ClipCounts {
  std::size_t aboveOne = 0, belowZero = 0;  // preview pixels so flagged
};

// Eight bits a channel as an 8-bit picture file stores the shown values: with no exposure, no display transform
// and a gamma of 1 the bytes are those of the render's 8-bit file. Marked pixels get diagonal stripes, magenta
// above 1 and cyan below 0.
std::string ViewerBytes(const ReducedPicture& picture, const ViewerSettings& settings, int threads, ClipCounts* counts);

// A float channel as an 8-bit picture file stores it: clamped to 0..1, times 255, rounded half up.
unsigned char EightBitCode(float v);
