#pragma once
// What host_rc reads out of a resource script: the string table and the dialog templates.

#include <stdexcept>
#include <string>
#include <vector>

struct RcLocation {
  std::string file;
  int line = 0;
};

// Script text quoted in a message may hold control characters (a backslash before a line break, a stray carriage
// return); they are shown as \xNN so the message stays on one line.
inline std::string RcPrintable(const std::string& text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string printable;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      printable += c;
    } else {
      printable.append("\\x").append(1, kDigits[byte >> 4]).append(1, kDigits[byte & 0xf]);
    }
  }
  return printable;
}

// A fault in a script, reported as "file:line: message".
class RcError : public std::runtime_error {
 public:
  RcError(const RcLocation& where, const std::string& message)
      : std::runtime_error(RcPrintable(where.file + ":" + std::to_string(where.line) + ": " + message)) {}
};

struct RcString {
  unsigned id = 0;
  std::string text;
};

struct RcDialogItem {
  int id = 0;
  std::string windowClass;
  std::string text;
  unsigned long style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
};

struct RcDialog {
  int id = 0;
  unsigned long style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::string fontName;  // empty without a FONT statement
  int pointSize = 0;
  std::string caption;  // empty without a CAPTION statement
  std::vector<RcDialogItem> items;
};

struct RcScript {
  std::vector<RcString> strings;
  std::vector<RcDialog> dialogs;
  std::vector<std::string> sourceFiles;  // the script and every file it included, for build dependencies
};
