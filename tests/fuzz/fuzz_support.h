#pragma once
// What the fuzz programs share: the plug-in module loaded once per process as the tool loads it, maps shaded at a
// few points with image sub-maps, and a hard stop when a promise of the code under test is broken.

#include <filesystem>
#include <string>
#include <vector>

#include "sdk/max_types.h"

class PluginSession;
class Texmap;

namespace fuzz {

// The module beside the program (or $HUEWRIGHT_MODULE); aborts when it does not load.
PluginSession& Session();

// Prints the broken promise and aborts, so libFuzzer keeps the input that broke it.
[[noreturn]] void Fail(const std::string& what);
inline void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

// A folder of the program's own under /tmp, removed with all it holds when the program ends.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& programName);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Updates the map at t and evaluates it at every pixel of a width × 1 strip, as a render would.
void ShadeStrip(Texmap& map, int width, TimeValue t);

// Colours that stress the stages: zero, one, negatives, huge, tiny, NaN and the infinities, as rgba rows of
// `count` samples (each sample's four components drawn from the list in a different order per `seed`).
std::vector<float> AwkwardColors(int count, int seed);

}  // namespace fuzz
