#pragma once
// Reading and writing numbers and values as text, locale-free.

#include <optional>
#include <string>
#include <string_view>

// A float as std::from_chars reads it (nan, inf, -inf, infinity accepted; a leading '+' too), nothing else in the text.
std::optional<float> ParseFloat(std::string_view text);
// A decimal integer in int range, nothing else in the text.
std::optional<int> ParseInt(std::string_view text);
// 0, 1, true, false (any case).
std::optional<bool> ParseBool(std::string_view text);

// printf "%.9g" of the float (single precision round-trips), with NaN always "nan" and infinities "inf"/"-inf".
// Writes into buffer (at least 32 chars) and returns the number of characters written.
int FormatFloat9g(float value, char* buffer);
std::string FormatFloat9g(float value);
// The shortest text that reads back as the same float; for people.
std::string FormatFloatShort(float value);

// The text with each control character (a line break, a carriage return, an escape) shown as '?', for quoting
// what a user typed in a one-line message.
std::string PrintableText(std::string_view text);

// Removes leading and trailing spaces and tabs.
std::string_view TrimSpaces(std::string_view text);
std::string ToLower(std::string_view text);
