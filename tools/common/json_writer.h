#pragma once
// JSON text for scripts and the editor: quoted strings, numbers that read back to the same value, and a small
// writer that places the commas, colons and indentation of nested objects and arrays.

#include <string>
#include <string_view>
#include <vector>

// A JSON string literal. Bytes that are not valid UTF-8 become U+FFFD, so the document always parses.
std::string JsonString(std::string_view text);
// True when every byte belongs to a valid UTF-8 sequence.
bool IsUtf8(std::string_view text);
// Shortest text that reads back as the same number; null for NaN and infinities, which JSON cannot hold.
std::string JsonNumber(float value);
std::string JsonNumber(double value);

class JsonWriter {
 public:
  // indent 0: the whole document on one line; otherwise that many spaces a level.
  explicit JsonWriter(int indent = 2) : indent_(indent) {}

  JsonWriter& BeginObject() { return Open('{'); }
  JsonWriter& EndObject() { return Close('}'); }
  JsonWriter& BeginArray() { return Open('['); }
  JsonWriter& EndArray() { return Close(']'); }
  // The next value's name, inside an object.
  JsonWriter& Key(std::string_view name);

  JsonWriter& String(std::string_view text) { return Raw(JsonString(text)); }
  JsonWriter& Number(double value) { return Raw(JsonNumber(value)); }
  JsonWriter& Number(float value) { return Raw(JsonNumber(value)); }
  JsonWriter& Integer(long long value) { return Raw(std::to_string(value)); }
  JsonWriter& Bool(bool value) { return Raw(value ? "true" : "false"); }
  JsonWriter& Null() { return Raw("null"); }

  // The text so far; a whole document once every object and array is closed (ends in a newline then).
  const std::string& Text() const { return text_; }

 private:
  JsonWriter& Open(char bracket);
  JsonWriter& Close(char bracket);
  JsonWriter& Raw(std::string_view value);
  void BeforeValue();
  void NewLine();

  int indent_;
  std::string text_;
  struct Level {
    char closing;
    bool empty = true;
  };
  std::vector<Level> levels_;
  bool afterKey_ = false;
};
