#pragma once
// Grade files: one NAME=VALUE a line, the names and value texts of --set; '#' starts a comment, blank lines are
// skipped. Parsing is a pure function over the text, so it can be tested and fuzzed without files or a module.

#include <string>
#include <string_view>
#include <vector>

struct SettingsLine {
  int lineNumber = 0;  // 1-based, in the text
  std::string name;
  std::string value;
};

struct SettingsText {
  std::vector<SettingsLine> lines;
  // The first bad line, if any (0: none), what is wrong with it and how to write it instead.
  int errorLine = 0;
  std::string problem;
  std::string fix;
};

// How the grade text the tool writes starts (a comment line), so a picture's description can be told for one.
inline constexpr std::string_view kGradeTextStart = "# huewright grade";

// Larger texts are refused by the reader before parsing: a grade is a few dozen lines.
constexpr std::size_t kMaxSettingsTextBytes = 1 << 20;

SettingsText ParseSettingsText(std::string_view text);
