/*
 * Builds JSON text piece by piece, keeping a stack of open brackets to place commas, line breaks
 * and indentation. Every value passes through BeforeValue, which either completes a pending key or
 * separates the value from its predecessor. Calls out of order, such as a value in an object
 * without a key, throw std::logic_error. Strings are escaped so that the output stays valid UTF-8
 * even when the input is not.
 */
#include "tools/common/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

// The length of the valid UTF-8 sequence at text[i], or 0 when it is not one (overlong forms, surrogates and
// code points beyond U+10FFFF included).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  // Only the second byte's range varies with the lead. E0 80 80 would be an overlong form, ED A0
  // 80 the surrogate U+D800 and F4 90 80 80 the code point U+110000, and the narrowed limits
  // reject all three.
  unsigned int low = 0x80, high = 0xbf;  // the range of the second byte
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  // Must come before the following bytes are read, or a sequence cut off at the end would be read
  // past the text.
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xbf) return 0;
  }
  return length;
}

template <typename Number>
std::string ShortestText(Number value) {
  if (!std::isfinite(value)) return "null";
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string JsonString(std::string_view text) {
  std::string quoted = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      const std::size_t length = Utf8SequenceLength(text, i);
      // Only one byte is skipped, so reading resumes at the next possible lead. A text ending in
      // the cut-off pair E2 82 yields two replacement characters.
      if (length == 0) {
        quoted += "\\ufffd";
        ++i;
      } else {
        quoted.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (c == '\r') {
      quoted += "\\r";
    } else if (byte < 0x20) {
      // The escape takes six characters and a terminator, so it fits in the eight bytes.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      quoted += escape;
    } else {
      quoted += c;
    }
    ++i;
  }
  return quoted + "\"";
}

std::string JsonNumber(float value) { return ShortestText(value); }
std::string JsonNumber(double value) { return ShortestText(value); }

// An indent of 0 or less gives compact output on one line. Otherwise the depth is the number of
// open brackets: two levels at an indent of 2 give four spaces.
void JsonWriter::NewLine() {
  if (indent_ <= 0) return;
  text_ += '\n';
  text_.append(levels_.size() * static_cast<std::size_t>(indent_), ' ');
}

void JsonWriter::BeforeValue() {
  // Key has already written the comma and the line break, so its value follows directly.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (levels_.empty()) return;
  if (levels_.back().closing == '}') throw std::logic_error("a JSON object's value needs its key first");
  if (!levels_.back().empty) text_ += ',';
  levels_.back().empty = false;
  NewLine();
}

// Refuses a second key while one still waits for its value. The flag set at the end is what lets
// BeforeValue accept a value inside an object.
JsonWriter& JsonWriter::Key(std::string_view name) {
  if (levels_.empty() || levels_.back().closing != '}' || afterKey_) {
    throw std::logic_error("a JSON key belongs inside an object, before its value");
  }
  if (!levels_.back().empty) text_ += ',';
  levels_.back().empty = false;
  NewLine();
  text_ += JsonString(name);
  text_ += indent_ > 0 ? ": " : ":";
  afterKey_ = true;
  return *this;
}

// The text is appended unchecked, so it must already be valid JSON. At the top level it is a whole
// document and gets the final line break.
JsonWriter& JsonWriter::Raw(std::string_view value) {
  BeforeValue();
  text_.append(value);
  if (levels_.empty()) text_ += '\n';
  return *this;
}

// The separator has to be written before the new level is pushed, as it belongs to the enclosing
// one. The stack stores the closing bracket, which Close compares with its own.
JsonWriter& JsonWriter::Open(char bracket) {
  BeforeValue();
  text_ += bracket;
  levels_.push_back({bracket == '{' ? '}' : ']'});
  return *this;
}

JsonWriter& JsonWriter::Close(char bracket) {
  if (levels_.empty() || levels_.back().closing != bracket || afterKey_) {
    throw std::logic_error("JSON brackets closed out of order");
  }
  // Read before the pop removes the entry. The line break comes after the pop, so the bracket
  // lines up with the outer level, and an empty container stays together as [] or {}.
  const bool empty = levels_.back().empty;
  levels_.pop_back();
  if (!empty) NewLine();
  text_ += bracket;
  if (levels_.empty()) text_ += '\n';
  return *this;
}
