#pragma once
// The text protocol of `huewright eval`: a sample a line in, a colour a line out.

#include <array>
#include <string>
#include <string_view>

// Background r g b a, foreground r g b a, foreground B r g b a.
using EvalSample = std::array<float, 12>;

enum class EvalLineKind { sample, skipped, malformed };

struct EvalLine {
  EvalLineKind kind = EvalLineKind::skipped;
  EvalSample sample{};
  std::string problem;  // for a malformed line: what is wrong with it
};

// Blank lines and lines whose first non-space character is '#' are skipped; a sample is exactly 12 numbers
// separated by spaces or tabs (a trailing '\r' is ignored).
EvalLine ParseEvalLine(std::string_view line);

// For eval --rgb: a line is the background's r g b or r g b a (alpha 1 when left out), and the foregrounds are
// the given colours.
EvalLine ParseEvalRgbLine(std::string_view line, const std::array<float, 4>& foreground,
                          const std::array<float, 4>& foregroundB);

// "r,g,b" or "r,g,b,a" (alpha 1 when left out) for `option`; throws ToolError (usage).
std::array<float, 4> ParseEvalColorOption(const std::string& text, const std::string& option);

// Appends "r g b a\n" with each component as FormatFloat9g prints it.
void AppendEvalResult(std::string& out, float r, float g, float b, float a);
