#pragma once
// Nearest names to a misspelt one, for "did you mean" hints.

#include <string>
#include <string_view>
#include <vector>

// Levenshtein distance (insert, delete, substitute each cost 1).
int EditDistance(std::string_view a, std::string_view b);

// Up to `limit` candidates nearest to `wanted`, nearest first, compared without regard to case. Candidates that
// contain `wanted` come first (shortest first); the others follow by edit distance, then in their given order.
std::vector<std::string> NearestNames(std::string_view wanted, const std::vector<std::string>& candidates,
                                      std::size_t limit = 3);

// "a", "a or b", "a, b or c".
std::string JoinAlternatives(const std::vector<std::string>& names);
