#pragma once
// What host_rc reads out of a resource script: the string table and the dialog templates.

#include <stdexcept>
#include <string>
#include <vector>

struct RcLocation {
  std::string file;
  int line = 0;
};

// A fault in a script, reported as "file:line: message".
class RcError : public std::runtime_error {
 public:
  RcError(const RcLocation& where, const std::string& message)
      : std::runtime_error(where.file + ":" + std::to_string(where.line) + ": " + message) {}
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
