#pragma once
// The lut command's options checked into what the run is to make, before any slow work.

#include <string>

#include "tools/cli/lut_command.h"
#include "tools/images/image_library.h"
#include "tools/lut/lut_files.h"
#include "tools/lut/lut_lattice.h"
#include "tools/lut/lut_reader_model.h"

// Finer lattices follow the grade closely as they are, and their fit would take gigabytes.
constexpr int kLargestFittedSize = 65;

struct LutRequest {
  LutFormat format = LutFormat::cube;
  LatticeSpec spec;
  std::string shaperAsked;  // "curve", "log" or "none"; empty: try each
  bool fitted = true;       // the chosen lattice is fitted (asked for, and the lattice is small enough)
  int threads = 0;
  LutColorConversions color;
  LutInterpolation interpolation = LutInterpolation::tetrahedral;  // as the format's readers apply the lattice
};

// Throws ToolError (usage) for every option the run would refuse, in the order they are checked.
LutRequest CheckedLutRequest(const LutOptions& options);

const char* LutFormatName(LutFormat format);
