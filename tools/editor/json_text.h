#pragma once
// Pieces of JSON text for the editor's answers: quoted strings and numbers that read back to the same float.

#include <string>
#include <string_view>

// A JSON string; bytes that are not well-formed UTF-8 become U+FFFD, so the answer stays valid JSON.
std::string JsonString(std::string_view text);
bool IsUtf8(std::string_view text);
// Shortest text that reads back as the same float; null for NaN and infinities, which JSON cannot hold.
std::string JsonNumber(float value);
