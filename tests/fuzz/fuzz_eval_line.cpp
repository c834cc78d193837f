// `huewright eval` input: each line parsed as the eval command parses it. A sample's numbers written back in the
// result format read as the same floats, and the samples are shaded through a graded map whose three image
// sub-maps hold them, as eval shades them.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/param_block.h"
#include "sdk/stand_in_texmaps.h"
#include "sdk/texmap.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/cli/eval_protocol.h"
#include "tools/session/parameter_assignment.h"
#include "tools/grade/parameter_catalog.h"
#include "tools/session/plugin_session.h"
#include "tools/grade/presets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Session();  // loaded before fuzzing starts, so the module's coverage counts from the first input
  return 0;
}

namespace {

constexpr std::size_t kMaxSamples = 64;

struct GradedMap {
  ImageTexmap* inputs[3] = {};
};

// The session's map graded with the demo preset, its sub-maps image maps the harness refills.
GradedMap& Graded() {
  static GradedMap graded = [] {
    PluginSession& session = fuzz::Session();
    const ParameterCatalog catalog(session.BlockDesc(), session.ModuleInstance());
    ApplyAssignments(session.Block(), catalog, FindGradePreset("demo").assignments, 0);
    GradedMap made;
    for (int slot = 0; slot < 3; ++slot) {
      made.inputs[slot] = new ImageTexmap;
      session.Map().SetSubTexmap(slot, made.inputs[slot]);
    }
    return made;
  }();
  return graded;
}

bool SameFloat(float a, float b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }

void CheckReadsBack(const EvalSample& sample) {
  std::string text;
  for (int group = 0; group < 3; ++group) {
    const float* c = sample.data() + group * 4;
    AppendEvalResult(text, c[0], c[1], c[2], c[3]);
    text.back() = ' ';
  }
  const EvalLine again = ParseEvalLine(text);
  fuzz::Check(again.kind == EvalLineKind::sample, "numbers written by eval do not read as a sample");
  for (std::size_t i = 0; i < sample.size(); ++i) {
    if (!SameFloat(again.sample[i], sample[i])) fuzz::Fail("a number changed on its way out and back: " + text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  GradedMap& graded = Graded();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<float> colors[3];
  std::size_t samples = 0;
  while (!input.empty()) {
    const std::size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);

    const EvalLine parsed = ParseEvalLine(line);
    if (parsed.kind == EvalLineKind::malformed) {
      fuzz::Check(!parsed.problem.empty(), "a malformed line with no problem named");
      continue;
    }
    if (parsed.kind == EvalLineKind::skipped || samples == kMaxSamples) continue;
    CheckReadsBack(parsed.sample);
    for (int slot = 0; slot < 3; ++slot) {
      colors[slot].insert(colors[slot].end(), parsed.sample.begin() + slot * 4, parsed.sample.begin() + slot * 4 + 4);
    }
    ++samples;
  }
  if (samples == 0) return 0;
  for (int slot = 0; slot < 3; ++slot) {
    fuzz::Check(graded.inputs[slot]->SetImage(static_cast<int>(samples), 1, std::move(colors[slot])),
                "the image sub-map refused the samples");
  }
  fuzz::ShadeStrip(fuzz::Session().Map(), static_cast<int>(samples), 0);
  return 0;
}
