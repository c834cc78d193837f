/*
 * Converts between text and values without looking at the locale. The parsers return nullopt
 * unless the whole text is one value; the number parsers share ParseNumber, and ParseBool compares
 * a lower-case copy. The formatters settle NaN by hand and leave finite numbers to std::to_chars.
 */
#include "tools/common/value_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string PrintableText(std::string_view text) {
  std::string printable(text);
  for (char& c : printable) {
    // The cast keeps bytes from 0x80 up out of the test where char is signed, so UTF-8 letters
    // survive.
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') c = '?';
  }
  return printable;
}

std::string ToLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    // Only ASCII letters change; the bytes of other UTF-8 characters stay as they are.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

namespace {

// The whole text as one number of type T, as std::from_chars reads it, with a leading '+' allowed.
template <class T>
std::optional<T> ParseNumber(std::string_view text) {
  // from_chars refuses a leading '+', which people and scripts write.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  T value{};
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // Reading must stop exactly at the end: "12px" stops at the p and is refused. A number out of
  // T's range sets error.
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace

std::optional<float> ParseFloat(std::string_view text) { return ParseNumber<float>(text); }

std::optional<int> ParseInt(std::string_view text) { return ParseNumber<int>(text); }

std::optional<bool> ParseBool(std::string_view text) {
  const std::string lower = ToLower(text);
  if (lower == "1" || lower == "true") return true;
  if (lower == "0" || lower == "false") return false;
  return std::nullopt;
}

// Writes no terminating zero, so the caller must use the returned length.
int FormatFloat9g(float value, char* buffer) {
  if (std::isnan(value)) {
    std::memcpy(buffer, "nan", 3);
    return 3;
  }
  if (std::isinf(value)) {
    if (value < 0.0f) {
      std::memcpy(buffer, "-inf", 4);
      return 4;
    }
    std::memcpy(buffer, "inf", 3);
    return 3;
  }
  // to_chars with a precision is printf's %.*g in the C locale; the float widens to double exactly, as printf's would.
  auto result = std::to_chars(buffer, buffer + 32, value, std::chars_format::general, 9);
  return static_cast<int>(result.ptr - buffer);
}

std::string FormatFloat9g(float value) {
  char buffer[32];
  return std::string(buffer, static_cast<std::size_t>(FormatFloat9g(value, buffer)));
}

std::string FormatFloatShort(float value) {
  // Checked first because to_chars may add a sign or a payload to a NaN.
  if (std::isnan(value)) return "nan";
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}
