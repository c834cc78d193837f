/*
 * Reads one line of text into a sample of 12 numbers and writes a four-component result back as a
 * line. A blank line, or one whose first visible character is '#', returns the result as
 * constructed, with neither a sample nor a problem set. Otherwise the line becomes a sample or is
 * malformed, with the reason in `problem`.
 */
#include "tools/eval_protocol.h"

#include "tools/value_text.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

EvalLine ParseEvalLine(std::string_view line) {
  EvalLine result;
  std::size_t position = 0;
  auto skipSpaces = [&] {
    while (position < line.size() && IsSpace(line[position])) ++position;
  };
  skipSpaces();
  if (position == line.size() || line[position] == '#') return result;

  int count = 0;
  while (position < line.size()) {
    const std::size_t start = position;
    while (position < line.size() && !IsSpace(line[position])) ++position;
    const std::string_view word = line.substr(start, position - start);
    // Tested before parsing, so a 13th word is reported as one too many whatever it holds, and the
    // index into `sample` stays within 0 to 11.
    if (count == 12) {
      result.kind = EvalLineKind::malformed;
      result.problem = "more than 12 numbers";
      return result;
    }
    const auto value = ParseFloat(word);
    if (!value) {
      result.kind = EvalLineKind::malformed;
      // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on a literal plus a temporary string.
      result.problem.assign(1, '"').append(word.substr(0, 40)).append("\" is not a number");
      return result;
    }
    result.sample[static_cast<std::size_t>(count++)] = *value;
    skipSpaces();
  }
  if (count != 12) {
    result.kind = EvalLineKind::malformed;
    result.problem = std::to_string(count) + " numbers instead of 12";
    return result;
  }
  result.kind = EvalLineKind::sample;
  return result;
}

void AppendEvalResult(std::string& out, float r, float g, float b, float a) {
  // Room for 32 characters per number and one separator each; the explicit length means no
  // terminator is needed.
  char buffer[4 * 32 + 4];
  int length = 0;
  const float components[4] = {r, g, b, a};
  for (int i = 0; i < 4; ++i) {
    length += FormatFloat9g(components[i], buffer + length);
    buffer[length++] = i == 3 ? '\n' : ' ';
  }
  out.append(buffer, static_cast<std::size_t>(length));
}
