#pragma once
// Tokens of a resource script after preprocessing: comments dropped, #include followed, #define'd names
// replaced, #ifdef/#ifndef/#else/#endif applied. Included headers (.h, .hpp, .c) contribute only their
// directives, as the Windows resource compiler treats them, so a C header of control IDs can be shared.

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "sdk/rc/rc_model.h"

enum class RcTokenKind { End, Identifier, Number, String, Punctuation };

struct RcToken {
  RcTokenKind kind = RcTokenKind::End;
  std::string text;  // identifier, punctuation character or the decoded string
  long long number = 0;
  RcLocation where;
};

// Reads one file's text into a sequence of raw tokens and directive lines.
class RcScanner {
 public:
  RcScanner(std::string file, std::string text);

  // The next raw token; directive lines come back as one Punctuation token "#" whose text member holds
  // "#" and whose `directive` holds the logical line after the '#'.
  RcToken Next(std::string* directive);
  const std::string& File() const { return file_; }
  // Skips text up to the next directive line without reading it as tokens: skipped #if blocks and the C code of
  // included headers need not be valid resource script.
  void SkipToNextDirective();

 private:
  void SkipSpaceAndComments();
  RcToken ScanString(const RcLocation& where);
  RcToken ScanNumber(const RcLocation& where);

  std::string file_;
  std::string text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  bool atLineStart_ = true;
};

// How an error message names a token: 'x', a string, the end of the file.
std::string RcDescribeToken(const RcToken& token);

// Tokenizes a piece of text (a directive's arguments) with the same rules.
std::vector<RcToken> RcTokenize(const std::string& text, const RcLocation& where);

class RcLexer {
 public:
  explicit RcLexer(const std::string& path);

  RcToken Next();
  const RcToken& Peek();
  const std::vector<std::string>& Files() const { return files_; }

 private:
  struct Source {
    RcScanner scanner;
    bool directivesOnly;
    std::size_t conditionDepthAtEntry;
  };
  struct Condition {
    bool parentActive;
    bool taken;
    bool inElse;
    RcLocation where;
  };

  RcToken NextRaw();
  void OpenSource(const std::string& path, const RcLocation* includedFrom);
  void HandleDirective(const std::string& line, const RcLocation& where);
  bool Active() const;

  std::vector<Source> sources_;
  std::vector<Condition> conditions_;
  std::map<std::string, std::vector<RcToken>> macros_;
  std::deque<RcToken> pending_;
  std::vector<std::string> files_;
  bool peeked_ = false;
  RcToken peekToken_;
};
