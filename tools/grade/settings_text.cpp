/*
 * Turns the text of a grade file into a list of settings or into one located error.
 * ParseSettingsText takes the text a line at a time, and the first bad line ends the parse through
 * Refuse, so a result holds settings or an error but not both. Names are checked here for their
 * characters alone; whether a parameter exists, or its value makes sense, is not looked at.
 */
#include "tools/grade/settings_text.h"

#include "tools/common/value_text.h"

namespace {

constexpr const char* kLineFix = "write one NAME=VALUE a line, as for --set, e.g. inputGamma=0.8";

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Takes over the half-built result and drops its settings, so a caller that overlooks errorLine
// gets an empty list and not part of a grade.
SettingsText Refuse(SettingsText parsed, int lineNumber, std::string problem, std::string fix = kLineFix) {
  parsed.lines.clear();
  parsed.errorLine = lineNumber;
  parsed.problem = std::move(problem);
  parsed.fix = std::move(fix);
  return parsed;
}

// A short, printable quotation of a bad line for the message.
std::string Quote(std::string_view line) {
  std::string quoted = PrintableText(line.substr(0, 60));
  if (line.size() > 60) quoted += "...";
  return "\"" + quoted + "\"";
}

}  // namespace

SettingsText ParseSettingsText(std::string_view text) {
  SettingsText parsed;
  int lineNumber = 0;
  // Editors on Windows start a UTF-8 file with a byte-order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty()) {
    const auto newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    // A last line without a newline leaves the text empty, which ends the loop; "a=1\n" likewise
    // counts one line, not two.
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // files written on Windows
    // Cut before the split at '=', so a value cannot hold '#': "a=1 # b=2" sets a to 1.
    if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = TrimSpaces(line);
    if (line.empty()) continue;

    if (line.find('\0') != std::string_view::npos) {
      return Refuse(std::move(parsed), lineNumber, "holds a NUL byte", "give a text file of NAME=VALUE lines");
    }
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
      return Refuse(std::move(parsed), lineNumber, Quote(line) + " is not NAME=VALUE");
    }
    SettingsLine setting;
    setting.lineNumber = lineNumber;
    // The first '=' splits the line, later ones belong to the value: "a=b=c" gives a the value
    // "b=c".
    setting.name = std::string(TrimSpaces(line.substr(0, equals)));
    setting.value = std::string(TrimSpaces(line.substr(equals + 1)));
    if (setting.name.empty()) return Refuse(std::move(parsed), lineNumber, Quote(line) + " names no parameter");
    for (char c : setting.name) {
      if (!IsNameCharacter(c)) {
        return Refuse(std::move(parsed), lineNumber, Quote(setting.name) + " is not a parameter name",
                      "use an internal name from huewright params, e.g. inputGamma=0.8");
      }
    }
    if (setting.value.empty()) {
      return Refuse(std::move(parsed), lineNumber, setting.name + " has no value",
                    "give a value after '=', e.g. " + setting.name + "=0.5");
    }
    // A name given twice is almost always an edit that forgot the first line.
    for (const SettingsLine& earlier : parsed.lines) {
      if (earlier.name == setting.name) {
        return Refuse(std::move(parsed), lineNumber,
                      setting.name + " is already set on line " + std::to_string(earlier.lineNumber),
                      "keep one of the two lines");
      }
    }
    parsed.lines.push_back(std::move(setting));
  }
  return parsed;
}
