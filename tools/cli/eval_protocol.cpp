/*
 * Turns eval's text into numbers and its results back into text. Both line parsers fill the same
 * 12-float sample through ReadNumbers, so the caller handles either input form alike. Bad lines
 * are returned as malformed with a problem text, letting the caller add the line number, whereas a
 * bad colour option throws at once.
 */
#include "tools/cli/eval_protocol.h"

#include "tools/common/tool_error.h"
#include "tools/common/value_text.h"

namespace {

// Counting '\r' as a space lets lines with CRLF endings parse like any others.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Reads the line's numbers into `values`, at most `most` of them. Returns the count, 0 for a line to skip (blank
// or a comment), or -1 with result.kind malformed and its problem set.
int ReadNumbers(std::string_view line, float* values, int most, EvalLine& result) {
  std::size_t position = 0;
  auto skipSpaces = [&] {
    while (position < line.size() && IsSpace(line[position])) ++position;
  };
  skipSpaces();
  // A # starts a comment only as the first non-space character; after a number it is read as a
  // word.
  if (position == line.size() || line[position] == '#') return 0;

  int count = 0;
  while (position < line.size()) {
    const std::size_t start = position;
    while (position < line.size() && !IsSpace(line[position])) ++position;
    const std::string_view word = line.substr(start, position - start);
    // Tested before parsing and storing, so a 13th word on a 12-number line is reported as one too
    // many and never written past the end of values.
    if (count == most) {
      result.kind = EvalLineKind::malformed;
      result.problem = "more than " + std::to_string(most) + " numbers";
      return -1;
    }
    const auto value = ParseFloat(word);
    if (!value) {
      result.kind = EvalLineKind::malformed;
      // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on a literal plus a temporary string.
      result.problem.assign(1, '"').append(word.substr(0, 40)).append("\" is not a number");
      return -1;
    }
    values[count++] = *value;
    skipSpaces();
  }
  return count;
}

}  // namespace

EvalLine ParseEvalLine(std::string_view line) {
  EvalLine result;
  const int count = ReadNumbers(line, result.sample.data(), 12, result);
  // For a skipped line kind is left at its default, so this relies on that default meaning
  // skipped; for -1 ReadNumbers has already set kind and problem.
  if (count <= 0) return result;
  if (count != 12) {
    result.kind = EvalLineKind::malformed;
    result.problem = std::to_string(count) + " numbers instead of 12";
    return result;
  }
  result.kind = EvalLineKind::sample;
  return result;
}

EvalLine ParseEvalRgbLine(std::string_view line, const std::array<float, 4>& foreground,
                          const std::array<float, 4>& foregroundB) {
  EvalLine result;
  // Set before reading so that a fourth number overwrites it: "0.5 0.5 0.5" gives alpha 1, "0.5
  // 0.5 0.5 0.2" gives 0.2.
  result.sample[3] = 1.0f;
  const int count = ReadNumbers(line, result.sample.data(), 4, result);
  if (count <= 0) return result;
  if (count < 3) {
    result.kind = EvalLineKind::malformed;
    result.problem = std::to_string(count) + (count == 1 ? " number" : " numbers") + " instead of 3 or 4";
    return result;
  }
  // Same layout as a 12-number line: background at 0 to 3, foreground at 4 to 7, foreground B at 8
  // to 11.
  for (int i = 0; i < 4; ++i) {
    result.sample[static_cast<std::size_t>(4 + i)] = foreground[static_cast<std::size_t>(i)];
    result.sample[static_cast<std::size_t>(8 + i)] = foregroundB[static_cast<std::size_t>(i)];
  }
  result.kind = EvalLineKind::sample;
  return result;
}

// Takes one comma-separated piece per pass; "1,0.5,0" fills three components and keeps the preset
// alpha of 1.
std::array<float, 4> ParseEvalColorOption(const std::string& text, const std::string& option) {
  std::array<float, 4> color{0.0f, 0.0f, 0.0f, 1.0f};
  std::string_view rest = text;
  int count = 0;
  bool valid = true;
  while (valid) {
    const auto comma = rest.find(',');
    const auto value = ParseFloat(TrimSpaces(rest.substr(0, comma)));
    if (!value || count == 4) {
      valid = false;
      break;
    }
    color[static_cast<std::size_t>(count++)] = *value;
    // Must leave before remove_prefix: npos + 1 wraps to 0, so the last piece would be read again.
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (!valid || count < 3) {
    throw UsageError(option + " \"" + PrintableText(text) + "\" is not a colour r,g,b or r,g,b,a",
                     "give three or four numbers, e.g. " + option + " 1,0.5,0");
  }
  return color;
}

void AppendEvalResult(std::string& out, float r, float g, float b, float a) {
  // Room for 32 characters a number plus four separators; nine significant digits need at most 15,
  // as in -1.17549435e-38.
  char buffer[4 * 32 + 4];
  int length = 0;
  const float components[4] = {r, g, b, a};
  for (int i = 0; i < 4; ++i) {
    length += FormatFloat9g(components[i], buffer + length);
    buffer[length++] = i == 3 ? '\n' : ' ';
  }
  out.append(buffer, static_cast<std::size_t>(length));
}
