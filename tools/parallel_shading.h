#pragma once
// Shading a picture with one map on many threads, as the host's render threads do: spans of pixels are handed
// out through an atomic counter, each thread shades with its own context, and nothing is written into the map.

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

// The processor cores this process may run on.
int AvailableCores();
