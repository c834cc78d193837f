#pragma once
// Shading a picture with one map on many threads, as the host's render threads do: spans of pixels are handed
// out through an atomic counter to the process's shading pool, each thread shades with its own context, and
// nothing is written into the map. A small request (a colour or a few) is shaded on the calling thread alone.

#include <functional>

#include "sdk/max_types.h"

class Texmap;

struct ShadingRequest {
  int width = 0;
  int height = 0;
  TimeValue time = 0;
  int threads = 1;
  // Pixels a thread takes at a time; 0 means whole rows.
  int spanPixels = 0;
  float* rgbaOut = nullptr;  // width * height * 4 floats, rows top to bottom
};

// Called on the calling thread now and then with the fraction done, while the others shade.
using ShadingProgress = std::function<void(double fraction)>;

struct ShadingResult {
  double seconds = 0.0;
  int threads = 0;  // threads that ran: at most one per span of work
};

// The map must be updated for request.time before.
ShadingResult ShadeInParallel(Texmap& map, const ShadingRequest& request, const ShadingProgress& progress = {});

// Rows handed over on the calling thread in order, a run of consecutive rows at a time (rows of float RGBA,
// width * 4 floats each, valid during the call and the receiver's to change, so a writer needs no copy of them),
// while the other threads shade the rows after them.
using RowDelivery = std::function<void(int firstRow, int rowCount, float* rgba)>;

// Shades like ShadeInParallel (request.rgbaOut and spanPixels unused) but hands the rows over in runs of exactly
// `runRows` (the last run may be shorter), so that a writer gets whole blocks of its file at a time. Two runs are
// held: the one being handed over while the threads shade the next. When `deliver` throws, the threads stop and the
// exception passes on.
ShadingResult ShadeRowsInOrder(Texmap& map, const ShadingRequest& request, int runRows, const RowDelivery& deliver,
                               const ShadingProgress& progress = {});
