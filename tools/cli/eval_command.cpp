#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "sdk/stand_in_texmaps.h"
#include "sdk/texmap.h"
#include "tools/cli/eval_command.h"
#include "tools/cli/eval_protocol.h"
#include "tools/cli/line_reader.h"
#include "tools/session/map_setup.h"
#include "tools/render/parallel_shading.h"
#include "tools/common/tool_error.h"

namespace {

// Samples shaded together: each input becomes a block-long, one-pixel-high image sub-map, so the colours reach
// the map through its sub-maps unchanged, and the block's pixels are shared out over the threads.
constexpr int kBlockSamples = 16384;
constexpr int kSpanPixels = 1024;

void WriteAll(std::FILE* output, const std::string& text) {
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), output) != text.size()) {
    throw OutputFailed("cannot write the results", "check where standard output goes");
  }
}

// A pipe, FIFO or terminal may be a script waiting for each answer; a regular file is read in large blocks.
bool InputIsInteractive(int descriptor) {
  struct stat status {};
  return fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode);
}

}  // namespace

int RunEval(const EvalOptions& options, int inputDescriptor, std::FILE* output) {
  const int threads = ParseThreadsOption(options.threadsText);
  if (!options.rgb && (!options.foregroundText.empty() || !options.foregroundBText.empty())) {
    throw UsageError(std::string(options.foregroundText.empty() ? "--foreground-b" : "--foreground") +
                         " gives the foreground of --rgb lines; lines of 12 numbers carry their own",
                     "add --rgb, or leave the option out");
  }
  const std::array<float, 4> black{0.0f, 0.0f, 0.0f, 1.0f};
  const std::array<float, 4> foreground =
      options.foregroundText.empty() ? black : ParseEvalColorOption(options.foregroundText, "--foreground");
  const std::array<float, 4> foregroundB =
      options.foregroundBText.empty() ? black : ParseEvalColorOption(options.foregroundBText, "--foreground-b");
  PreparedMap prepared = PrepareMap(options.setup);
  Texmap& map = prepared.session->Map();

  // The map owns the three sub-maps from here on; the tool keeps their addresses to refill them between blocks.
  ImageTexmap* inputs[3];
  for (int slot = 0; slot < 3; ++slot) {
    inputs[slot] = new ImageTexmap;
    map.SetSubTexmap(slot, inputs[slot]);
  }

  LineReader reader(inputDescriptor);
  const bool answerAsLinesArrive = InputIsInteractive(inputDescriptor);
  std::vector<float> colors[3];
  std::vector<float> results;
  std::string text;
  std::string_view line;
  bool more = true;
  while (more) {
    for (auto& color : colors) {
      color.clear();
      color.reserve(static_cast<std::size_t>(kBlockSamples) * 4);
    }
    int count = 0;
    std::string problem;
    long long problemLine = 0;
    // From a pipe the block ends where the input so far ends, so no line waits for ones not yet written.
    while (count < kBlockSamples && (count == 0 || !answerAsLinesArrive || reader.LineReady()) &&
           (more = reader.Next(line))) {
      const EvalLine parsed = options.rgb ? ParseEvalRgbLine(line, foreground, foregroundB) : ParseEvalLine(line);
      if (parsed.kind == EvalLineKind::skipped) continue;
      if (parsed.kind == EvalLineKind::malformed) {
        problem = parsed.problem;
        problemLine = reader.LineNumber();
        break;
      }
      for (int slot = 0; slot < 3; ++slot) {
        colors[slot].insert(colors[slot].end(), parsed.sample.begin() + slot * 4, parsed.sample.begin() + slot * 4 + 4);
      }
      ++count;
    }
    if (count > 0) {
      for (int slot = 0; slot < 3; ++slot) inputs[slot]->SetImage(count, 1, std::move(colors[slot]));
      Interval valid = FOREVER;
      map.Update(prepared.time, valid);
      results.resize(static_cast<std::size_t>(count) * 4);
      ShadingRequest request;
      request.width = count;
      request.height = 1;
      request.time = prepared.time;
      request.threads = threads;
      request.spanPixels = kSpanPixels;
      request.rgbaOut = results.data();
      ShadeInParallel(map, request);
      text.clear();
      for (int i = 0; i < count; ++i) {
        const float* c = results.data() + static_cast<std::size_t>(i) * 4;
        AppendEvalResult(text, c[0], c[1], c[2], c[3]);
      }
      WriteAll(output, text);
      if (answerAsLinesArrive && std::fflush(output) != 0) {
        throw OutputFailed("cannot write the results", "check where standard output goes");
      }
    }
    if (!problem.empty()) {
      std::fflush(output);
      throw InputDamaged("line " + std::to_string(problemLine) + " of standard input: " + problem,
                         options.rgb ? "give the background's r g b or r g b a a line"
                                     : "give 12 numbers a line: background, foreground and foreground B, each r g b a");
    }
  }
  if (std::fflush(output) != 0) throw OutputFailed("cannot write the results", "check where standard output goes");
  return 0;
}
