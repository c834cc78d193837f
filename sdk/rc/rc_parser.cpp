/*
 * Turns a resource script into an RcScript by recursive descent over the tokens of one RcLexer,
 * looking at most one token ahead. Parse picks a routine from each top-level token; the string
 * table and dialog routines pull the rest of their statement from the same lexer, reading numbers
 * through Integer and Style, which rest on Sum and Primary. Results gather in script_ and are
 * moved out at the end, so a Parser serves for one script. A fault throws RcError at once, and the
 * caller gets no partial result.
 */
#include "sdk/rc/rc_parser.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "sdk/rc/rc_lexer.h"
#include "sdk/windows_stand_in.h"

namespace {

// The list macro becomes one map entry per style, keyed by the name's spelling, so a style added
// to HOST_WINDOW_STYLE_LIST can be used in scripts without a change here. The map is built on the
// first call and shared afterwards.
const std::map<std::string, unsigned long>& StyleNames() {
  static const std::map<std::string, unsigned long> names = {
#define HOST_STYLE_NAME(name, value) {#name, value},
      HOST_WINDOW_STYLE_LIST(HOST_STYLE_NAME)
#undef HOST_STYLE_NAME
  };
  return names;
}

// The lambda takes unsigned char because toupper is undefined for negative values, which bytes
// above 0x7F become where char is signed.
std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// How a statement of a dialog reads and what it makes.
struct ItemStatement {
  const char* keyword;
  const char* windowClass;
  // True when a quoted text and a comma come before the control ID, as in LTEXT "Name", 10, ...;
  // EDITTEXT and COMBOBOX start with the ID.
  bool hasText;
  unsigned long defaultStyle;  // WS_CHILD | WS_VISIBLE come on top of it
};

// Keywords here, like the keys of the two tables below, must be upper case: only the script's
// token is upper-cased before the comparison, so a lower-case entry would never match.
const ItemStatement kItemStatements[] = {
    {"LTEXT", "Static", true, SS_LEFT | WS_GROUP},
    {"RTEXT", "Static", true, SS_RIGHT | WS_GROUP},
    {"CTEXT", "Static", true, SS_CENTER | WS_GROUP},
    {"GROUPBOX", "Button", true, BS_GROUPBOX},
    {"PUSHBUTTON", "Button", true, BS_PUSHBUTTON | WS_TABSTOP},
    {"CHECKBOX", "Button", true, BS_CHECKBOX | WS_TABSTOP},
    {"AUTOCHECKBOX", "Button", true, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"EDITTEXT", "Edit", false, ES_LEFT | WS_BORDER | WS_TABSTOP},
    {"COMBOBOX", "ComboBox", false, WS_TABSTOP},
};

// Unquoted class names CONTROL accepts for the predefined window classes.
const std::map<std::string, std::string> kPredefinedClasses = {
    {"BUTTON", "Button"}, {"EDIT", "Edit"},       {"STATIC", "Static"},
    {"LISTBOX", "ListBox"}, {"COMBOBOX", "ComboBox"}, {"SCROLLBAR", "ScrollBar"},
};

// Memory options that older scripts put after the resource type; they mean nothing here.
const std::set<std::string> kMemoryOptions = {"DISCARDABLE", "MOVEABLE", "FIXED", "PURE", "IMPURE", "PRELOAD", "LOADONCALL",
                                              "SHARED", "NONSHARED"};

class Parser {
 public:
  explicit Parser(const std::string& path) : lexer_(path) {}

  RcScript Parse() {
    for (;;) {
      const RcToken token = lexer_.Next();
      if (token.kind == RcTokenKind::End) break;
      if (IsKeyword(token, "STRINGTABLE")) {
        ParseStringTable();
      } else if (IsKeyword(token, "LANGUAGE")) {
        SkipLanguage();
      } else if (token.kind == RcTokenKind::Number) {
        // A resource ID is a single number token, not an expression: "100 + 1 DIALOG" takes 100 as
        // the ID and then fails on the '+'.
        ParseNumberedResource(token);
      } else if (token.kind == RcTokenKind::Identifier) {
        throw RcError(token.where, "unknown name '" + token.text + "' (resource IDs must be numbers or #defined numbers)");
      } else {
        throw RcError(token.where, "expected a STRINGTABLE or a resource, found " + RcDescribeToken(token));
      }
    }
    // IDs are unique by now, since ParseStringTable rejects repeats across all tables, so the
    // unstable sort still gives one fixed order.
    std::sort(script_.strings.begin(), script_.strings.end(),
              [](const RcString& a, const RcString& b) { return a.id < b.id; });
    // Taken after the End token, because the lexer's file list can grow with each #include it
    // meets.
    script_.sourceFiles = lexer_.Files();
    // script_ is a member, not a local, so without the explicit move the whole script would be
    // copied.
    return std::move(script_);
  }

 private:
  static bool IsKeyword(const RcToken& token, const char* keyword) {
    return token.kind == RcTokenKind::Identifier && Upper(token.text) == keyword;
  }
  static bool IsPunctuation(const RcToken& token, const char* text) {
    return token.kind == RcTokenKind::Punctuation && token.text == text;
  }
  bool IsBegin(const RcToken& token) const { return IsKeyword(token, "BEGIN") || IsPunctuation(token, "{"); }
  bool IsEnd(const RcToken& token) const { return IsKeyword(token, "END") || IsPunctuation(token, "}"); }

  void ExpectComma(const char* after) {
    const RcToken token = lexer_.Next();
    if (!IsPunctuation(token, ",")) {
      throw RcError(token.where, std::string("expected ',' after ") + after + ", found " + RcDescribeToken(token));
    }
  }
  // Consumes a comma only if it is next. Callers test `extended` before calling, so in a plain
  // DIALOG a comma before a DIALOGEX-only value stays unread and is reported as an unexpected
  // token.
  bool TakeComma() {
    if (!IsPunctuation(lexer_.Peek(), ",")) return false;
    lexer_.Next();
    return true;
  }
  std::string ExpectString(const char* what) {
    const RcToken token = lexer_.Next();
    if (token.kind != RcTokenKind::String) {
      throw RcError(token.where, std::string("expected ") + what + " in quotes, found " + RcDescribeToken(token));
    }
    return token.text;
  }
  void ExpectBegin(const char* of) {
    const RcToken token = lexer_.Next();
    if (!IsBegin(token)) {
      throw RcError(token.where, std::string("expected BEGIN or '{' to open ") + of + ", found " + RcDescribeToken(token));
    }
  }

  // Numeric expressions: numbers, style names, + - | ~ and parentheses.
  long long Primary() {
    const RcToken token = lexer_.Next();
    if (token.kind == RcTokenKind::Number) return token.number;
    // Unary operators and parentheses recurse; a #define repeated in its neighbours can nest them without end.
    const NestingLevel level(nesting_);
    if (nesting_ > kMaxNesting) throw RcError(token.where, "expression nested too deeply");
    if (IsPunctuation(token, "-")) return -Primary();
    if (IsPunctuation(token, "+")) return Primary();
    // The complement is taken in 32 bits and stays positive: ~0 gives 4294967295, not -1, and so
    // fails the range check of a coordinate.
    if (IsPunctuation(token, "~")) return static_cast<long long>(~static_cast<std::uint32_t>(Primary()));
    if (IsPunctuation(token, "(")) {
      const long long value = Expression();
      const RcToken close = lexer_.Next();
      if (!IsPunctuation(close, ")")) throw RcError(close.where, "expected ')', found " + RcDescribeToken(close));
      return value;
    }
    if (token.kind == RcTokenKind::Identifier) {
      // Style names must match exactly in case, unlike keywords, which go through Upper.
      auto style = StyleNames().find(token.text);
      if (style != StyleNames().end()) return static_cast<long long>(style->second);
      if (IsKeyword(token, "NOT")) throw RcError(token.where, "NOT may only stand before a name in a style");
      throw RcError(token.where, "unknown name '" + token.text + "'");
    }
    throw RcError(token.where, "expected a number, found " + RcDescribeToken(token));
  }
  long long Sum() {
    long long value = Primary();
    for (;;) {
      // A copy, not a reference: the calls below move the lexer on, and the range error still
      // needs this operator's location.
      const RcToken next = lexer_.Peek();
      if (IsPunctuation(next, "+")) {
        lexer_.Next();
        value += Primary();
      } else if (IsPunctuation(next, "-")) {
        lexer_.Next();
        value -= Primary();
      } else {
        return value;
      }
      // Checked after each step, so a long chain of terms cannot build up towards overflow. Terms
      // join from the left: 10 - 3 - 2 is 5.
      if (value > 0xFFFFFFFFll || value < -0xFFFFFFFFll) throw RcError(next.where, "number out of range");
    }
  }
  // '|' binds loosest: "1 | 2 + 4" is 1 | 6, which is 7. Joining also reduces both sides to 32
  // unsigned bits, so "-1 | 0" becomes 4294967295, while a lone -1 stays negative.
  long long Expression() {
    long long value = Sum();
    while (IsPunctuation(lexer_.Peek(), "|")) {
      lexer_.Next();
      value = static_cast<long long>(static_cast<std::uint32_t>(value) | static_cast<std::uint32_t>(Sum()));
    }
    return value;
  }
  int Integer(const char* what, long long low, long long high) {
    // Saved before Expression consumes the tokens, so the error points at the start of the number.
    // The limits passed by the callers all fit an int, which keeps the final cast exact.
    const RcLocation where = lexer_.Peek().where;
    const long long value = Expression();
    if (value < low || value > high) {
      throw RcError(where, std::string(what) + " " + std::to_string(value) + " is out of range " + std::to_string(low) +
                               " to " + std::to_string(high));
    }
    return static_cast<int>(value);
  }
  // A style: '|'-joined terms on top of `style`; "NOT name" clears that name's bits, defaults included.
  unsigned long Style(unsigned long style) {
    for (;;) {
      if (IsKeyword(lexer_.Peek(), "NOT")) {
        lexer_.Next();
        style &= ~static_cast<unsigned long>(static_cast<std::uint32_t>(Primary()));
      } else {
        // Sum, not Expression: Expression would swallow the following '|' and then reject a NOT
        // behind it.
        style |= static_cast<unsigned long>(static_cast<std::uint32_t>(Sum()));
      }
      if (!IsPunctuation(lexer_.Peek(), "|")) return style;
      lexer_.Next();
    }
  }
  // For values the model has no field for: an explicit 0 passes, and anything else is an error
  // instead of being dropped silently.
  void ZeroOnly(const char* what) {
    const RcLocation where = lexer_.Peek().where;
    if (Expression() != 0) throw RcError(where, std::string(what) + " are not supported");
  }

  void SkipLanguage() {
    Integer("language", 0, 0xFFFF);
    ExpectComma("the language");
    Integer("sublanguage", 0, 0xFFFF);
  }
  // LANGUAGE, CHARACTERISTICS and VERSION options of a resource carry nothing the host uses.
  bool SkipResourceOption(const RcToken& token) {
    if (IsKeyword(token, "LANGUAGE")) {
      lexer_.Next();
      SkipLanguage();
      return true;
    }
    if (IsKeyword(token, "CHARACTERISTICS") || IsKeyword(token, "VERSION")) {
      lexer_.Next();
      Expression();
      return true;
    }
    return false;
  }
  // Has to run before the coordinates or BEGIN are read; Integer would reject DISCARDABLE as an
  // unknown name.
  void SkipMemoryOptions() {
    while (lexer_.Peek().kind == RcTokenKind::Identifier && kMemoryOptions.count(Upper(lexer_.Peek().text)) != 0) {
      lexer_.Next();
    }
  }

  void ParseStringTable() {
    SkipMemoryOptions();
    while (SkipResourceOption(lexer_.Peek())) {
    }
    ExpectBegin("the STRINGTABLE");
    for (;;) {
      const RcToken& next = lexer_.Peek();
      if (IsEnd(next)) {
        lexer_.Next();
        return;
      }
      if (next.kind == RcTokenKind::End) throw RcError(next.where, "STRINGTABLE without END");
      // Copied because `next` refers to the lexer's peeked token, which Integer replaces while
      // reading the ID.
      const RcLocation where = next.where;
      const unsigned id = static_cast<unsigned>(Integer("string ID", 0, 0xFFFF));
      // The comma is optional: both 5, "text" and 5 "text" are accepted.
      TakeComma();
      const std::string text = ExpectString("the string's text");
      if (!stringLines_.emplace(id, where.line).second) {
        throw RcError(where, "string " + std::to_string(id) + " defined twice (first at line " +
                                 std::to_string(stringLines_[id]) + ")");
      }
      script_.strings.push_back(RcString{id, text});
    }
  }

  void ParseNumberedResource(const RcToken& idToken) {
    const RcToken type = lexer_.Next();
    const bool extended = IsKeyword(type, "DIALOGEX");
    if (!extended && !IsKeyword(type, "DIALOG")) {
      if (type.kind == RcTokenKind::Identifier) {
        throw RcError(type.where, "unsupported resource type '" + type.text + "' (only STRINGTABLE and DIALOG/DIALOGEX)");
      }
      throw RcError(type.where, "expected DIALOG or DIALOGEX after the resource ID, found " + RcDescribeToken(type));
    }
    // Checked before the cast to int below, and after the type, so an unsupported resource is
    // reported as such whatever its ID.
    if (idToken.number < 1 || idToken.number > 0xFFFF) throw RcError(idToken.where, "dialog ID out of range 1 to 65535");
    for (const RcDialog& dialog : script_.dialogs) {
      if (dialog.id == idToken.number) {
        throw RcError(idToken.where, "dialog " + std::to_string(dialog.id) + " defined twice");
      }
    }
    RcDialog dialog;
    dialog.id = static_cast<int>(idToken.number);
    SkipMemoryOptions();
    dialog.x = Integer("dialog x", -32768, 32767);
    ExpectComma("the dialog's x");
    dialog.y = Integer("dialog y", -32768, 32767);
    ExpectComma("the dialog's y");
    dialog.cx = Integer("dialog width", 0, 32767);
    ExpectComma("the dialog's width");
    dialog.cy = Integer("dialog height", 0, 32767);
    if (extended && TakeComma()) ZeroOnly("dialog help IDs");

    // These flags tell a missing statement from an empty one: STYLE 0 suppresses the default
    // style, and CAPTION "" still adds WS_CAPTION.
    bool hasStyle = false, hasFont = false, hasCaption = false;
    for (;;) {
      const RcToken& next = lexer_.Peek();
      if (IsBegin(next)) break;
      if (SkipResourceOption(next)) continue;
      const RcToken option = lexer_.Next();
      if (IsKeyword(option, "STYLE")) {
        dialog.style = Style(0);
        hasStyle = true;
      } else if (IsKeyword(option, "EXSTYLE")) {
        ZeroOnly("extended dialog styles");
      } else if (IsKeyword(option, "CAPTION")) {
        dialog.caption = ExpectString("the caption");
        hasCaption = true;
      } else if (IsKeyword(option, "FONT")) {
        dialog.pointSize = Integer("font size", 1, 0xFFFF);
        ExpectComma("the font size");
        dialog.fontName = ExpectString("the font name");
        // DIALOGEX fonts may add weight, italic and character set.
        for (int extra = 0; extended && extra < 3 && TakeComma(); ++extra) Expression();
        hasFont = true;
      } else if (IsKeyword(option, "MENU") || IsKeyword(option, "CLASS")) {
        throw RcError(option.where, "dialog " + Upper(option.text) + " is not supported");
      } else if (option.kind == RcTokenKind::End) {
        throw RcError(option.where, "dialog " + std::to_string(dialog.id) + " has no BEGIN");
      } else {
        throw RcError(option.where, "unexpected " + RcDescribeToken(option) + " in the header of dialog " +
                                        std::to_string(dialog.id));
      }
    }
    lexer_.Next();  // BEGIN
    // Applied only after the whole header is read. STYLE assigns dialog.style afresh, so bits set
    // while reading an earlier FONT or CAPTION would be lost.
    if (!hasStyle) dialog.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
    if (hasFont) dialog.style |= DS_SETFONT;
    if (hasCaption) dialog.style |= WS_CAPTION;

    for (;;) {
      const RcToken statement = lexer_.Next();
      if (IsEnd(statement)) break;
      if (statement.kind == RcTokenKind::End) {
        throw RcError(statement.where, "dialog " + std::to_string(dialog.id) + " without END");
      }
      dialog.items.push_back(ParseItem(statement, extended));
    }
    // Stored only once END is read; the duplicate check above therefore compares against finished
    // dialogs.
    script_.dialogs.push_back(std::move(dialog));
  }

  void ParseGeometry(RcDialogItem& item) {
    item.x = Integer("x", -32768, 32767);
    ExpectComma("x");
    item.y = Integer("y", -32768, 32767);
    ExpectComma("y");
    item.cx = Integer("width", 0, 32767);
    ExpectComma("the width");
    item.cy = Integer("height", 0, 32767);
  }
  void ParseTrailingOptions(bool extended) {
    if (TakeComma()) ZeroOnly("extended control styles");
    if (extended && TakeComma()) ZeroOnly("control help IDs");
  }

  // CONTROL names its class and gives the style before the geometry; the short statements take the
  // class from kItemStatements and allow an optional style after the geometry.
  RcDialogItem ParseItem(const RcToken& statement, bool extended) {
    RcDialogItem item;
    const unsigned long visibleChild = WS_CHILD | WS_VISIBLE;
    if (IsKeyword(statement, "CONTROL")) {
      item.text = ExpectString("the control's text");
      ExpectComma("the control's text");
      // Negative IDs are kept as written: -1 and 65535 remain different values in the item.
      item.id = Integer("control ID", -32768, 0xFFFF);
      ExpectComma("the control ID");
      const RcToken windowClass = lexer_.Next();
      // A quoted class is taken verbatim, so it may name any window class; an unquoted one must be
      // predefined and gets the table's spelling, button becoming "Button".
      if (windowClass.kind == RcTokenKind::String) {
        item.windowClass = windowClass.text;
      } else if (windowClass.kind == RcTokenKind::Identifier && kPredefinedClasses.count(Upper(windowClass.text)) != 0) {
        item.windowClass = kPredefinedClasses.at(Upper(windowClass.text));
      } else {
        throw RcError(windowClass.where, "expected the control's window class, found " + RcDescribeToken(windowClass));
      }
      if (item.windowClass.empty()) throw RcError(windowClass.where, "empty window class");
      ExpectComma("the window class");
      item.style = Style(visibleChild);
      ExpectComma("the style");
      ParseGeometry(item);
      ParseTrailingOptions(extended);
      return item;
    }
    const ItemStatement* kind = nullptr;
    for (const ItemStatement& candidate : kItemStatements) {
      if (IsKeyword(statement, candidate.keyword)) kind = &candidate;
    }
    if (kind == nullptr) {
      throw RcError(statement.where, "unknown dialog statement " + RcDescribeToken(statement));
    }
    item.windowClass = kind->windowClass;
    if (kind->hasText) {
      item.text = ExpectString("the control's text");
      ExpectComma("the control's text");
    }
    item.id = Integer("control ID", -32768, 0xFFFF);
    ExpectComma("the control ID");
    ParseGeometry(item);
    // CBS_DROPDOWNLIST is 3, the bits of CBS_SIMPLE (1) and CBS_DROPDOWN (2) together, so the mask
    // test below detects all three kinds. It must follow the script's style: with CBS_DROPDOWN the
    // test gives 2 and nothing is added, without a kind it gives 0 and CBS_SIMPLE is set.
    const bool isCombo = std::string(kind->keyword) == "COMBOBOX";
    item.style = visibleChild | kind->defaultStyle;
    // Starts from the defaults, so "NOT WS_TABSTOP" can take a default bit away.
    if (TakeComma()) item.style = Style(item.style);
    // A combo box is a simple one only when the script names no other kind.
    if (isCombo && (item.style & CBS_DROPDOWNLIST) == 0) item.style |= CBS_SIMPLE;
    ParseTrailingOptions(extended);
    return item;
  }

  RcLexer lexer_;
  RcScript script_;
  // Line of the first definition of each string ID, kept across all STRINGTABLE blocks to catch
  // repeats between them.
  std::map<unsigned, int> stringLines_;
  // Operands that are plain numbers do not count: 256 parentheses around a number pass, and the
  // 257th throws before the recursion can exhaust the stack.
  static constexpr int kMaxNesting = 256;
  int nesting_ = 0;
  // Counts one active Primary call. The destructor lowers the count on return and on a throw
  // alike, so each finished expression leaves nesting_ at 0 for the next.
  struct NestingLevel {
    explicit NestingLevel(int& depth) : depth(depth) { ++depth; }
    ~NestingLevel() { --depth; }
    int& depth;
  };
};

}  // namespace

RcScript ParseResourceScript(const std::string& path) { return Parser(path).Parse(); }
