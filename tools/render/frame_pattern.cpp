/*
 * Turns frame-numbered paths and --frames lists into frame numbers, and frame numbers back into
 * paths and message text. FindFramePattern cuts a path into the text before and after its one
 * placeholder; FramePath puts a number back between the two, and ExistingFrames matches the names
 * in a folder against the same pieces. Frame numbers come from the user through ParseFrameList or
 * from disk through ExistingFrames, whose increasing order is what FramesAcrossGaps and
 * FrameNumbersText rely on. No state is kept between calls, and input that is refused ends in a
 * UsageError with a hint.
 */
#include "tools/render/frame_pattern.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <numeric>

#include "tools/common/tool_error.h"
#include "tools/common/value_text.h"

namespace {

constexpr const char* kPatternFix =
    "mark the frame number once, as #### (one digit each), @@@@ or %04d, e.g. shot.####.exr";
constexpr const char* kFramesFix = "give frames as FIRST-LAST, FIRST-LASTxSTEP or a comma list, e.g. --frames 1001-1100x2";

// `length` is how many characters to cut from the path and `digits` the zero-padding, and they can
// differ: "%d" is 2 characters and 1 digit, a lone '#' is 1 character and 4 digits. `at` counts
// from the start of the whole path, not of the file name.
struct Placeholder {
  std::size_t at = 0;
  std::size_t length = 0;
  int digits = 1;
};

// The placeholders in a file name: runs of '#' or '@', and printf's %d / %0Nd.
std::vector<Placeholder> Placeholders(const std::string& name, std::size_t offset, const std::string& path) {
  std::vector<Placeholder> found;
  for (std::size_t i = 0; i < name.size();) {
    const char c = name[i];
    if (c == '#' || c == '@') {
      // Only the same character extends a run, so "##@@" yields two placeholders, which
      // FindFramePattern refuses.
      std::size_t end = i;
      while (end < name.size() && name[end] == c) ++end;
      const std::size_t run = end - i;
      // As many digits as %0Nd may ask for: a longer run would cut the frame number off in FramePath.
      if (run > 9) {
        throw UsageError("\"" + PrintableText(path) + "\" asks for " + std::to_string(run) + " digits",
                         "give 1 to 9 digits, e.g. ####");
      }
      found.push_back({offset + i, run, c == '#' && run == 1 ? 4 : static_cast<int>(run)});
      i = end;
    } else if (c == '%') {
      std::size_t end = i + 1;
      while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
      // The bounds test comes first because a '%' may end the name. "%%" is not an escape here and
      // is refused as well.
      if (end >= name.size() || name[end] != 'd') {
        throw UsageError("\"" + PrintableText(path) + "\" holds a '%' that is not %d or %0Nd", kPatternFix);
      }
      const std::string width = name.substr(i + 1, end - i - 1);
      const auto digits = width.empty() ? std::optional<int>(1) : ParseInt(width);
      if (!digits || *digits < 1 || *digits > 9) {
        throw UsageError("\"" + PrintableText(path) + "\" asks for " + PrintableText(width) + " digits",
                         "give 1 to 9 digits, e.g. %04d");
      }
      found.push_back({offset + i, end + 1 - i, *digits});
      i = end + 1;
    } else {
      ++i;
    }
  }
  return found;
}

int ParseFrameNumber(const std::string& text, const std::string& whole) {
  const auto value = ParseInt(text);
  // ParseFrameList cuts a part at its first dash, so "-5" arrives here as an empty text and the
  // end of "3--5" as "-5"; both are refused.
  if (!value || *value < 0 || *value > kMaxFrameNumber || text.empty() || text[0] == '+' || text[0] == '-') {
    throw UsageError("--frames \"" + PrintableText(whole) + "\": \"" + PrintableText(text) +
                         "\" is not a frame number from 0 to " + std::to_string(kMaxFrameNumber),
                     kFramesFix);
  }
  return *value;
}

}  // namespace

std::optional<FramePattern> FindFramePattern(const std::string& path) {
  // Only the file name is searched, so a '#' in a folder name stays literal: "shots#1/a.####.exr"
  // has its name at 8 and its placeholder at 10, giving "shots#1/a." and ".exr".
  const std::size_t slash = path.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::vector<Placeholder> found = Placeholders(path.substr(nameStart), nameStart, path);
  if (found.empty()) return std::nullopt;
  if (found.size() > 1) {
    throw UsageError("\"" + PrintableText(path) + "\" marks the frame number more than once", kPatternFix);
  }
  const Placeholder& placeholder = found.front();
  return FramePattern{path.substr(0, placeholder.at), path.substr(placeholder.at + placeholder.length),
                      placeholder.digits};
}

std::string FramePath(const FramePattern& pattern, int frame) {
  char digits[32];
  // The `*` takes the width from `digits`, a minimum only: with 4 digits, 7 becomes "0007" and
  // 12345 stays "12345".
  std::snprintf(digits, sizeof digits, "%0*d", pattern.digits, frame);
  return pattern.before + digits + pattern.after;
}

std::vector<int> ParseFrameList(const std::string& text) {
  std::vector<int> frames;
  const std::string_view whole = TrimSpaces(text);
  if (whole.empty()) throw UsageError("--frames is empty", kFramesFix);
  std::string_view rest = whole;
  while (true) {
    const std::size_t comma = rest.find(',');
    // With no comma left, `comma` is npos and substr takes all the rest. A trailing comma, as in
    // "1,5,", leaves an empty last part, which is refused.
    const std::string part(TrimSpaces(rest.substr(0, comma)));
    if (part.empty()) throw UsageError("--frames \"" + PrintableText(text) + "\" has an empty part", kFramesFix);
    const std::size_t dash = part.find('-');
    const int first = ParseFrameNumber(part.substr(0, dash), text);
    int last = first;
    long long step = 1;
    // The end is a bound, not always a frame: "1001-1010x4" gives first 1001, last 1010 and step
    // 4, so 9 / 4 + 1 = 3 frames: 1001, 1005 and 1009.
    if (dash != std::string::npos) {
      const std::string range = part.substr(dash + 1);
      const std::size_t times = range.find_first_of("xX");
      last = ParseFrameNumber(range.substr(0, times), text);
      if (times != std::string::npos) {
        const auto parsed = ParseInt(range.substr(times + 1));
        if (parsed && *parsed == 0) {
          throw UsageError("--frames \"" + PrintableText(text) + "\": \"" + PrintableText(part) +
                               "\" has a step of 0, which never reaches its end",
                           kFramesFix);
        }
        if (!parsed || *parsed < 1) {
          throw UsageError("--frames \"" + PrintableText(text) + "\": the step of \"" + PrintableText(part) +
                               "\" is not a whole number from 1 up",
                           kFramesFix);
        }
        step = *parsed;
      }
      if (last < first) {
        throw UsageError(
            "--frames \"" + PrintableText(text) + "\": \"" + PrintableText(part) + "\" ends before it starts",
            kFramesFix);
      }
    }
    // Counted before any frame is made, so a list of too many is refused at once.
    if (frames.size() + static_cast<std::size_t>((last - first) / step + 1) > kMaxFrames) {
      throw UsageError(
          "--frames \"" + PrintableText(text) + "\" names more than " + std::to_string(kMaxFrames) + " frames",
          "render the sequence in parts");
    }
    // Counted in long long because the step may be as large as an int holds, and adding it to a
    // frame number could overflow an int.
    for (long long frame = first; frame <= last; frame += step) frames.push_back(static_cast<int>(frame));
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  // Neither sorted nor stripped of duplicates: "5,1,5" gives 5, 1, 5.
  return frames;
}

std::vector<int> ExistingFrames(const FramePattern& pattern) {
  namespace fs = std::filesystem;
  const std::size_t slash = pattern.before.find_last_of('/');
  // The slash stays on the folder, so a pattern directly under the root searches "/" and not an
  // empty path.
  const std::string folder = slash == std::string::npos ? "." : pattern.before.substr(0, slash + 1);
  const std::string prefix = slash == std::string::npos ? pattern.before : pattern.before.substr(slash + 1);
  std::vector<int> frames;
  // Passing an error code makes a folder that cannot be opened end the loop at once, giving an
  // empty list instead of an exception.
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    // The length test goes first: it leaves at least one character for the number and keeps prefix
    // and suffix from overlapping, without which the subtraction for `number` could wrap around.
    if (name.size() <= prefix.size() + pattern.after.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - pattern.after.size(), pattern.after.size(), pattern.after) != 0) {
      continue;
    }
    const std::string number = name.substr(prefix.size(), name.size() - prefix.size() - pattern.after.size());
    if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    const bool padded = static_cast<int>(number.size()) == pattern.digits;
    // With 4 digits, "0999" is padded and "10000" longer, while "999" and "01000" are neither.
    const bool longer = static_cast<int>(number.size()) > pattern.digits && number[0] != '0';
    if (!padded && !longer) continue;
    const auto frame = ParseInt(number);
    // Building the path again proves that FramePath will name this very file, and that no frame is
    // listed twice.
    if (frame && *frame <= kMaxFrameNumber && FramePath(pattern, *frame) == pattern.before + number + pattern.after) {
      frames.push_back(*frame);
    }
  }
  // A directory is walked in no particular order.
  std::sort(frames.begin(), frames.end());
  return frames;
}

std::vector<int> FramesAcrossGaps(const std::vector<int>& existing, const std::string& patternText) {
  if (existing.size() < 2) return existing;
  int step = 0;
  // gcd(0, n) is n, so the first gap sets the step and later gaps can only lower it: 10, 16, 25
  // have gaps 6 and 9, hence step 3 and 15 / 3 + 1 = 6 frames.
  for (std::size_t i = 1; i < existing.size(); ++i) step = std::gcd(step, existing[i] - existing[i - 1]);
  // Zero means that all the numbers are equal; the division below needs a step above it.
  if (step == 0) return existing;
  const long long count = (static_cast<long long>(existing.back()) - existing.front()) / step + 1;
  if (count > static_cast<long long>(kMaxFrames)) {
    throw UsageError("the frames of \"" + PrintableText(patternText) + "\" on disk (" +
                         std::to_string(existing.front()) + " to " + std::to_string(existing.back()) + ") span more than " +
                         std::to_string(kMaxFrames) + " frames",
                     "give the frames to render with --frames");
  }
  std::vector<int> frames;
  frames.reserve(static_cast<std::size_t>(count));
  for (long long frame = existing.front(); frame <= existing.back(); frame += step) frames.push_back(static_cast<int>(frame));
  return frames;
}

std::string FrameNumbersText(const std::vector<int>& frames, std::size_t longest) {
  std::string text;
  std::size_t parts = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    std::size_t end = i;
    while (end + 1 < frames.size() && frames[end + 1] == frames[end] + 1) ++end;
    // Tested before a part is added, so the dots appear only when something is left out: 1, 3, 5
    // with `longest` 2 gives "1, 3, ...".
    if (parts++ == longest) return text + ", ...";
    text += (text.empty() ? "" : ", ") + std::to_string(frames[i]);
    if (end > i) text += "-" + std::to_string(frames[end]);
    i = end;
  }
  return text;
}
