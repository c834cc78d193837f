/*
 * Turns a resource script and the files it includes into a single stream of tokens with
 * conditions, includes and macros already resolved. RcScanner cuts the text of one file into
 * tokens and hands whole directive lines back to its caller. RcLexer keeps a stack of open files,
 * a stack of conditions and the macro table: NextRaw reads from the top file and carries out
 * directives, Next expands macros through a queue, and Peek holds one token back. Header-like
 * files contribute only their directives. Malformed input ends in an exception, mostly an RcError
 * that names the place.
 */
#include "sdk/rc/rc_lexer.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The script itself counts as one level. A file that includes itself ends in an error here instead
// of recursing without end.
constexpr std::size_t kMaxIncludeDepth = 32;
// Counted within one call of Next; "#define A A" would otherwise loop forever.
constexpr int kMaxExpansionsPerToken = 10000;

// The cast matters: the character functions are undefined for negative values, which a plain char
// can hold for bytes above 127.
bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

}  // namespace

// The end has no text and a string's text may hold anything, so both are described in words rather
// than quoted.
std::string RcDescribeToken(const RcToken& token) {
  switch (token.kind) {
    case RcTokenKind::End:
      return "the end of the file";
    case RcTokenKind::String:
      return "a string";
    default:
      return "'" + token.text + "'";
  }
}

namespace {

// The extension is compared in lower case, so "RESOURCE.H" counts too. NextRaw reads such files
// for their directives alone, because their C declarations are not resource script.
bool IsHeaderName(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".h" || extension == ".hpp" || extension == ".hh" || extension == ".c";
}

}  // namespace

RcScanner::RcScanner(std::string file, std::string text) : file_(std::move(file)), text_(std::move(text)) {}

void RcScanner::SkipSpaceAndComments() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c == '\n') {
      ++line_;
      ++pos_;
      atLineStart_ = true;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++pos_;
    } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
      while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
    } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '*') {
      // The opening line is remembered so that an unterminated comment is reported where it
      // starts, not at the end of the file.
      const RcLocation where{file_, line_};
      pos_ += 2;
      while (pos_ + 1 < text_.size() && !(text_[pos_] == '*' && text_[pos_ + 1] == '/')) {
        if (text_[pos_] == '\n') ++line_;
        ++pos_;
      }
      if (pos_ + 1 >= text_.size()) throw RcError(where, "unterminated comment");
      pos_ += 2;
    } else {
      return;
    }
  }
}

// Passes over text without making tokens of it, so characters that Next would reject do no harm in
// skipped blocks and C headers. Comments are still recognised, which keeps a # inside one from
// being taken for a directive. It stops on the # itself, leaving Next to read the line, or at the
// end of the text.
void RcScanner::SkipToNextDirective() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    const char next = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
    if (c == '\n') {
      ++line_;
      ++pos_;
      atLineStart_ = true;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++pos_;
    } else if (c == '/' && next == '/') {
      while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
    } else if (c == '/' && next == '*') {
      pos_ += 2;
      while (pos_ < text_.size() && !(text_[pos_] == '*' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/')) {
        if (text_[pos_] == '\n') ++line_;
        ++pos_;
      }
      pos_ = pos_ < text_.size() ? pos_ + 2 : pos_;
    } else if (c == '#' && atLineStart_) {
      return;
    } else {
      atLineStart_ = false;
      ++pos_;
    }
  }
}

// Returns the next token. A # that comes first on its line yields a "#" token, with the rest of
// the line in *directive. With a null directive, as when tokenizing a macro body, a # is an
// unexpected character.
RcToken RcScanner::Next(std::string* directive) {
  SkipSpaceAndComments();
  const RcLocation where{file_, line_};
  if (pos_ >= text_.size()) return RcToken{RcTokenKind::End, "", 0, where};
  const char c = text_[pos_];

  if (c == '#' && atLineStart_ && directive != nullptr) {
    ++pos_;
    std::string line;
    while (pos_ < text_.size() && text_[pos_] != '\n') {
      // A backslash before the line end, with or without a carriage return, joins the next line on
      // with a space. The line count still advances, so later locations stay right.
      if (text_[pos_] == '\\' && pos_ + 1 < text_.size() &&
          (text_[pos_ + 1] == '\n' || (text_[pos_ + 1] == '\r' && pos_ + 2 < text_.size() && text_[pos_ + 2] == '\n'))) {
        pos_ += text_[pos_ + 1] == '\r' ? 3 : 2;
        ++line_;
        line += ' ';
        continue;
      }
      line += text_[pos_++];
    }
    *directive = line;
    // The newline is left unread; the next skip counts it and marks a new line start.
    return RcToken{RcTokenKind::Punctuation, "#", 0, where};
  }
  atLineStart_ = false;

  if (c == '"') return ScanString(where);
  if (std::isdigit(static_cast<unsigned char>(c)) != 0) return ScanNumber(where);
  if (IsIdentifierStart(c)) {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && IsIdentifierChar(text_[pos_])) ++pos_;
    return RcToken{RcTokenKind::Identifier, text_.substr(start, pos_ - start), 0, where};
  }
  static const std::string kPunctuation = ",|()+-~{}";
  if (kPunctuation.find(c) != std::string::npos) {
    ++pos_;
    return RcToken{RcTokenKind::Punctuation, std::string(1, c), 0, where};
  }
  if (std::isprint(static_cast<unsigned char>(c)) != 0) {
    throw RcError(where, std::string("unexpected character '") + c + "'");
  }
  std::ostringstream code;
  code << "unexpected byte 0x" << std::hex << static_cast<int>(static_cast<unsigned char>(c));
  throw RcError(where, code.str());
}

// Decodes the escapes, so the token's text is the string's value without its quotes. A string must
// end on the line it began on.
RcToken RcScanner::ScanString(const RcLocation& where) {
  ++pos_;  // opening quote
  std::string value;
  for (;;) {
    if (pos_ >= text_.size() || text_[pos_] == '\n') throw RcError(where, "unterminated string");
    const char c = text_[pos_++];
    if (c == '"') {
      // A doubled quote stands for one quote inside the string.
      if (pos_ < text_.size() && text_[pos_] == '"') {
        value += '"';
        ++pos_;
        continue;
      }
      break;
    }
    if (c != '\\') {
      value += c;
      continue;
    }
    if (pos_ >= text_.size()) throw RcError(where, "unterminated string");
    const char e = text_[pos_++];
    switch (e) {
      case 'n': value += '\n'; break;
      case 't': value += '\t'; break;
      case 'r': value += '\r'; break;
      case 'a': value += '\a'; break;
      case '\\': value += '\\'; break;
      case '"': value += '"'; break;
      case '\'': value += '\''; break;
      case 'x': {
        int digits = 0, code = 0;
        // At most two hex digits are taken, so "\x41B" is the character 0x41 followed by a B.
        while (digits < 2 && pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_])) != 0) {
          const char h = text_[pos_++];
          code = code * 16 + (std::isdigit(static_cast<unsigned char>(h)) != 0
                                  ? h - '0'
                                  : std::tolower(static_cast<unsigned char>(h)) - 'a' + 10);
          ++digits;
        }
        if (digits == 0) throw RcError(where, "\\x escape without hex digits");
        if (code == 0) throw RcError(where, "a NUL character cannot be part of a resource string");
        value += static_cast<char>(code);
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          // Up to three octal digits are read: \101 gives 1, then 8, then 65. Three digits can
          // reach 511, so values above 255 are refused, as they do not fit a byte.
          int code = e - '0', digits = 1;
          while (digits < 3 && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '7') {
            code = code * 8 + (text_[pos_++] - '0');
            ++digits;
          }
          if (code == 0) throw RcError(where, "a NUL character cannot be part of a resource string");
          if (code > 255) throw RcError(where, "octal escape out of range");
          value += static_cast<char>(code);
        } else {
          throw RcError(where, std::string("unknown escape '\\") + e + "'");
        }
    }
  }
  return RcToken{RcTokenKind::String, value, 0, where};
}

// Reads a decimal or 0x number of at most 32 bits. The token keeps its spelling, prefix and suffix
// included, beside the value.
RcToken RcScanner::ScanNumber(const RcLocation& where) {
  const std::size_t start = pos_;
  int base = 10;
  if (text_[pos_] == '0' && pos_ + 1 < text_.size() && (text_[pos_ + 1] == 'x' || text_[pos_ + 1] == 'X')) {
    base = 16;
    pos_ += 2;
  }
  unsigned long long value = 0;
  int digits = 0;
  while (pos_ < text_.size()) {
    const unsigned char c = static_cast<unsigned char>(text_[pos_]);
    int digit;
    if (std::isdigit(c) != 0) {
      digit = c - '0';
    } else if (base == 16 && std::isxdigit(c) != 0) {
      digit = std::tolower(c) - 'a' + 10;
    } else {
      break;
    }
    value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    // Testing after each digit keeps the 64-bit value from overflowing, since it was at most
    // 0xFFFFFFFF before the step.
    if (value > 0xFFFFFFFFull) throw RcError(where, "number too large");
    ++digits;
    ++pos_;
  }
  if (digits == 0) throw RcError(where, "hex number without digits");
  while (pos_ < text_.size() && (text_[pos_] == 'L' || text_[pos_] == 'l' || text_[pos_] == 'U' || text_[pos_] == 'u')) {
    ++pos_;
  }
  // A letter or digit right after the number is an error, so "12ab" is not split into a number and
  // a name.
  if (pos_ < text_.size() && IsIdentifierChar(text_[pos_])) {
    throw RcError(where, "malformed number '" + text_.substr(start, pos_ + 1 - start) + "'");
  }
  return RcToken{RcTokenKind::Number, text_.substr(start, pos_ - start), static_cast<long long>(value), where};
}

std::vector<RcToken> RcTokenize(const std::string& text, const RcLocation& where) {
  RcScanner scanner(where.file, text);
  std::vector<RcToken> tokens;
  for (;;) {
    RcToken token = scanner.Next(nullptr);
    if (token.kind == RcTokenKind::End) break;
    // The scanner counts lines within the fragment only, so each token is given the location of
    // the directive it came from.
    token.where = where;
    tokens.push_back(std::move(token));
  }
  return tokens;
}

RcLexer::RcLexer(const std::string& path) { OpenSource(path, nullptr); }

// Pushes a file on the source stack. includedFrom is null just for the script itself, whose
// failure to open has no script line to blame.
void RcLexer::OpenSource(const std::string& path, const RcLocation* includedFrom) {
  std::ifstream in(path, std::ios::binary);
  // The error-code forms: a name the system refuses (too long, say) is a file that cannot be opened, not a throw.
  std::error_code ignored;
  // On some systems a stream opens a directory without complaint, so that case is tested
  // separately.
  if (!in || std::filesystem::is_directory(path, ignored)) {
    if (includedFrom != nullptr) throw RcError(*includedFrom, "cannot open include file '" + path + "'");
    throw std::runtime_error("cannot open resource script '" + path + "'");
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw std::runtime_error("cannot read '" + path + "'");
  // includedFrom cannot be null here, because the script is opened while the stack is still empty.
  if (sources_.size() >= kMaxIncludeDepth) throw RcError(*includedFrom, "#include nested too deeply");
  files_.push_back(path);
  // The current number of conditions is stored so that the file can neither close a condition of
  // its includer nor leave one of its own open.
  sources_.push_back(Source{RcScanner(path, text.str()), IsHeaderName(path), conditions_.size()});
}

// Only the innermost condition needs a look, since parentActive already sums up those around it.
// After "#if 0", taken is false and the text is skipped; #else turns that round, but not when the
// parent is inactive.
bool RcLexer::Active() const {
  if (conditions_.empty()) return true;
  const Condition& c = conditions_.back();
  return c.parentActive && (c.inElse ? !c.taken : c.taken);
}

namespace {

std::size_t SkipBlanks(const std::string& text, std::size_t p) {
  while (p < text.size() && (text[p] == ' ' || text[p] == '\t' || text[p] == '\r')) ++p;
  return p;
}

// Returns p unchanged when no identifier starts there, which callers use as their test for a
// missing name.
std::size_t ScanIdentifier(const std::string& text, std::size_t p) {
  if (p < text.size() && IsIdentifierStart(text[p])) {
    while (p < text.size() && IsIdentifierChar(text[p])) ++p;
  }
  return p;
}

}  // namespace

void RcLexer::HandleDirective(const std::string& line, const RcLocation& where) {
  std::size_t p = SkipBlanks(line, 0);
  if (p >= line.size() || line.compare(p, 2, "//") == 0 || line.compare(p, 2, "/*") == 0) return;  // null directive
  const std::size_t nameEnd = ScanIdentifier(line, p);
  if (nameEnd == p) throw RcError(where, "malformed directive '#" + line.substr(p) + "'");
  const std::string name = line.substr(p, nameEnd - p);
  const std::string rest = line.substr(nameEnd);
  const std::size_t depthAtEntry = sources_.back().conditionDepthAtEntry;

  auto singleName = [&]() -> std::string {
    std::vector<RcToken> tokens = RcTokenize(rest, where);
    if (tokens.empty() || tokens[0].kind != RcTokenKind::Identifier) throw RcError(where, "#" + name + " needs a name");
    if (tokens.size() > 1) throw RcError(where, "unexpected text after #" + name + " " + tokens[0].text);
    return tokens[0].text;
  };

  // Conditions are pushed even inside skipped text, so that each #endif there finds its own
  // partner. Active() is read before the push and thus describes the surrounding text.
  if (name == "ifdef" || name == "ifndef") {
    const bool defined = macros_.count(singleName()) != 0;
    const bool taken = name == "ifdef" ? defined : !defined;
    conditions_.push_back(Condition{Active(), taken, false, where});
    return;
  }
  if (name == "if") {
    // Only constant conditions: "#if 0" and "#if 1" blocks.
    std::vector<RcToken> tokens = RcTokenize(rest, where);
    if (tokens.size() != 1 || tokens[0].kind != RcTokenKind::Number) {
      throw RcError(where, "#if supports only a plain number; use #ifdef or #ifndef");
    }
    conditions_.push_back(Condition{Active(), tokens[0].number != 0, false, where});
    return;
  }
  if (name == "else" || name == "endif") {
    // Conditions opened by the including file lie at or below depthAtEntry and are out of reach.
    if (conditions_.size() <= depthAtEntry) throw RcError(where, "#" + name + " without #if");
    if (!RcTokenize(rest, where).empty()) throw RcError(where, "unexpected text after #" + name);
    if (name == "endif") {
      conditions_.pop_back();
    } else {
      if (conditions_.back().inElse) throw RcError(where, "#else after #else");
      conditions_.back().inElse = true;
    }
    return;
  }
  // From here on directives have effects, so those in skipped text are dropped, unknown ones and
  // #error included.
  if (!Active()) return;

  if (name == "include") {
    const std::size_t open = SkipBlanks(rest, 0);
    const char closer = open < rest.size() && rest[open] == '"' ? '"' : open < rest.size() && rest[open] == '<' ? '>' : 0;
    const std::size_t close = closer != 0 ? rest.find(closer, open + 1) : std::string::npos;
    if (close == std::string::npos) throw RcError(where, "#include needs \"file\" or <file>");
    // The name is resolved against the directory of the file that includes it: "resource.h" in
    // "res/app.rc" becomes "res/resource.h".
    const std::filesystem::path file =
        std::filesystem::path(sources_.back().scanner.File()).parent_path() / rest.substr(open + 1, close - open - 1);
    // System headers only supply the Windows style names, which the compiler knows already.
    std::error_code ignored;
    if (closer == '>' && !std::filesystem::is_regular_file(file, ignored)) return;
    OpenSource(file.string(), &where);
    return;
  }
  if (name == "define") {
    const std::size_t macroStart = SkipBlanks(rest, 0);
    const std::size_t macroEnd = ScanIdentifier(rest, macroStart);
    if (macroEnd == macroStart) throw RcError(where, "#define needs a name");
    const std::string macro = rest.substr(macroStart, macroEnd - macroStart);
    // Only a parenthesis touching the name means arguments: "#define A(x)" is refused, while
    // "#define A (5)" defines a plain macro.
    if (macroEnd < rest.size() && rest[macroEnd] == '(') throw RcError(where, "macros with arguments are not supported");
    std::vector<RcToken> body = RcTokenize(rest.substr(macroEnd), where);
    auto existing = macros_.find(macro);
    if (existing != macros_.end()) {
      // Repeating a definition is fine when its tokens match. The spelling is compared, not the
      // value, so 16 and 0x10 count as different.
      auto same = [](const RcToken& a, const RcToken& b) { return a.kind == b.kind && a.text == b.text; };
      if (!std::equal(existing->second.begin(), existing->second.end(), body.begin(), body.end(), same)) {
        throw RcError(where, "'" + macro + "' redefined with a different value");
      }
    }
    macros_[macro] = std::move(body);
    return;
  }
  if (name == "undef") {
    macros_.erase(singleName());
    return;
  }
  if (name == "pragma") return;
  if (name == "error") throw RcError(where, "#error" + rest);
  throw RcError(where, "unsupported directive '#" + name + "'");
}

// Delivers the next token before macro expansion. The top source is looked up anew on each round,
// because a directive may open another file and an end of file closes one.
RcToken RcLexer::NextRaw() {
  for (;;) {
    if (sources_.empty()) return RcToken{RcTokenKind::End, "", 0, RcLocation{files_.front(), 0}};
    Source& source = sources_.back();
    // After the skip the scanner stands at a directive or at the end, so Next cannot trip over the
    // skipped text.
    if (!Active() || source.directivesOnly) source.scanner.SkipToNextDirective();
    std::string directive;
    RcToken token = source.scanner.Next(&directive);
    if (token.kind == RcTokenKind::End) {
      // Conditions must be closed in the file that opened them; the error names the line of the
      // innermost one left open.
      if (conditions_.size() > source.conditionDepthAtEntry) {
        throw RcError(conditions_.back().where, "#if or #ifdef without #endif");
      }
      if (sources_.size() == 1) return token;  // keep the script open so the end has a location
      sources_.pop_back();
      continue;
    }
    if (token.kind == RcTokenKind::Punctuation && token.text == "#") {
      HandleDirective(directive, token.where);
      continue;
    }
    if (!Active() || source.directivesOnly) continue;
    return token;
  }
}

// Returns the next token with macros expanded. A macro's tokens go back into the queue and are
// examined again, so macros that name other macros resolve too, and one with an empty body just
// vanishes.
RcToken RcLexer::Next() {
  if (peeked_) {
    peeked_ = false;
    return peekToken_;
  }
  int expansions = 0;
  for (;;) {
    RcToken token;
    if (!pending_.empty()) {
      token = pending_.front();
      pending_.pop_front();
    } else {
      token = NextRaw();
    }
    if (token.kind != RcTokenKind::Identifier) return token;
    auto macro = macros_.find(token.text);
    if (macro == macros_.end()) return token;
    if (++expansions > kMaxExpansionsPerToken) throw RcError(token.where, "recursive #define of '" + token.text + "'");
    // Pushing to the front in reverse keeps the order: for the body 1 | 2, first 2, then |, then 1
    // is pushed, and 1 comes out first.
    for (auto it = macro->second.rbegin(); it != macro->second.rend(); ++it) {
      RcToken replacement = *it;
      // Errors should point to where the macro is used, not to its definition.
      replacement.where = token.where;
      pending_.push_front(std::move(replacement));
    }
  }
}

// Repeated calls give the same token until Next takes it. The reference is to a member that a
// later Peek overwrites, so copy the token to keep it.
const RcToken& RcLexer::Peek() {
  if (!peeked_) {
    peekToken_ = Next();
    peeked_ = true;
  }
  return peekToken_;
}
