#pragma once
// Pieces of JSON text for the editor's answers: quoted strings and numbers that read back to the same float.

#include <string>
#include <string_view>

std::string JsonString(std::string_view text);
// Shortest text that reads back as the same float; null for NaN and infinities, which JSON cannot hold.
std::string JsonNumber(float value);
