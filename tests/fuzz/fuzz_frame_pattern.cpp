// Frame-numbered file names and --frames lists of batch renders: the first input line as a path, the second as a
// frame list. A name's pattern gives each frame a path of its own that keeps the text around the placeholder; a
// list holds frames in range and no more of them than allowed; refusals are one-line usage errors.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "tests/fuzz/fuzz_support.h"
#include "tools/render/frame_pattern.h"
#include "tools/common/tool_error.h"

namespace {

void CheckRefusal(const ToolError& error) {
  const std::string message = error.what();
  fuzz::Check(error.Status() == ExitStatus::usage, "a bad pattern or frame list is not a usage error");
  if (message.find_first_of("\r\n") != std::string::npos) fuzz::Fail("a refusal is not one line: " + message);
}

void CheckPattern(const std::string& path) {
  std::optional<FramePattern> pattern;
  try {
    pattern = FindFramePattern(path);
  } catch (const ToolError& error) {
    return CheckRefusal(error);
  }
  if (!pattern) return;
  const int frames[] = {0, 7, 1001, 123456, kMaxFrameNumber};
  std::string earlier;
  for (const int frame : frames) {
    const std::string framePath = FramePath(*pattern, frame);
    fuzz::Check(framePath.rfind(pattern->before, 0) == 0 &&
                    framePath.size() >= pattern->before.size() + pattern->after.size() &&
                    framePath.compare(framePath.size() - pattern->after.size(), std::string::npos, pattern->after) == 0,
                "a frame's path loses the text around the placeholder");
    if (framePath == earlier) fuzz::Fail("two frames share the path " + framePath);
    earlier = framePath;
  }
}

void CheckFrameList(const std::string& text) {
  try {
    const std::vector<int> frames = ParseFrameList(text);
    fuzz::Check(!frames.empty() && frames.size() <= kMaxFrames, "a frame list of no frames or too many");
    for (const int frame : frames) fuzz::Check(frame >= 0 && frame <= kMaxFrameNumber, "a frame out of range");
  } catch (const ToolError& error) {
    CheckRefusal(error);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Two command-line arguments, each ending at a line break or a NUL.
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string arguments[2];
  for (std::string& argument : arguments) {
    const std::size_t newline = input.find('\n');
    argument = std::string(input.substr(0, newline));
    argument.resize(std::strlen(argument.c_str()));
    input = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
  }
  CheckPattern(arguments[0]);
  if (!arguments[1].empty()) CheckFrameList(arguments[1]);
  return 0;
}
