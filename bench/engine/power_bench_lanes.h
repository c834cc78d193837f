#pragma once

#include <cstddef>

// The power over a row of bases built for one instruction set: ours, and the C library's lane by lane (what the
// lanes called before), so both are timed with the same vectors.

namespace huewright::bench {

struct LanePowerRow {
  const char* name;
  bool runsHere;
  void (*ours)(const float* x, std::size_t count, float y, float* out);
  void (*library)(const float* x, std::size_t count, float y, float* out);
};

LanePowerRow BaselineLanePowerRow();
LanePowerRow Avx2LanePowerRow();

}  // namespace huewright::bench
