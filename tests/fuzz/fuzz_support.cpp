/*
 * Loads the plug-in module once per process, stops the program on a broken check and supplies
 * scratch storage and hard inputs. Failure to load the module or to make a folder goes through
 * Fail, which prints to stderr and aborts, so callers get no error to handle. ShadeStrip updates a
 * map once and then evaluates it pixel by pixel, while AwkwardColors builds sample rows from a
 * fixed list.
 */
#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

#include "sdk/shade_context.h"
#include "sdk/texmap.h"
#include "tools/session/plugin_session.h"
#include "tools/common/tool_error.h"

namespace fuzz {

PluginSession& Session() {
  static std::unique_ptr<PluginSession> session = [] {
    try {
      return std::make_unique<PluginSession>(PluginSession::DefaultModulePath());
    } catch (const ToolError& error) {
      Fail(error.what());
    }
  }();
  return *session;
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz: broken promise: %s\n", what.c_str());
  std::abort();
}

ScratchFolder::ScratchFolder(const std::string& programName) {
  // mkdtemp replaces the six X's in place, so the string must be writable and afterwards holds the
  // real folder name.
  std::string pattern = "/tmp/" + programName + ".XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) Fail("cannot make a scratch folder");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ShadeStrip(Texmap& map, int width, TimeValue t) {
  Interval valid = FOREVER;
  map.Update(t, valid);
  for (int x = 0; x < width; ++x) {
    ShadeContext context = MakePixelShadeContext(x, 0, width, 1, t);
    const AColor color = map.EvalColor(context);
    // Keeps the evaluation from being optimised away.
    volatile float sink = color.r + color.g + color.b + color.a;
    (void)sink;
  }
}

std::vector<float> AwkwardColors(int count, int seed) {
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  static const float kValues[] = {0.0f, 1.0f, 0.5f, -0.0f, -1.0f, 2.0f, 0.18f, 1e-40f, -1e30f, 1e30f,
                                  std::numeric_limits<float>::max(), std::numeric_limits<float>::quiet_NaN(),
                                  kInfinity, -kInfinity, 0.999999f, 65504.0f};
  constexpr int kCount = static_cast<int>(sizeof kValues / sizeof kValues[0]);
  std::vector<float> rgba;
  rgba.reserve(static_cast<std::size_t>(count) * 4);
  for (int i = 0; i < count; ++i) {
    // With seed 0, sample 1 takes entries 3, 8, 13 and 2: -0.0, -1e30, -infinity and 0.5. Needs a
    // seed of zero or more.
    for (int c = 0; c < 4; ++c) rgba.push_back(kValues[(i * (seed + 3) + c * 5 + seed) % kCount]);
  }
  return rgba;
}

}  // namespace fuzz
