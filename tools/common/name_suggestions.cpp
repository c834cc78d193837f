/*
 * Ranks candidate names by how close they are to a mistyped one and puts the result into words.
 * NearestNames compares lower-case copies, scores each candidate by its length or by EditDistance,
 * sorts the scores and copies out the names in their given spelling; JoinAlternatives makes a
 * phrase of such a list.
 */
#include "tools/common/name_suggestions.h"

#include <algorithm>
#include <numeric>

#include "tools/common/value_text.h"

int EditDistance(std::string_view a, std::string_view b) {
  // Two rows of the table are enough, since a cell needs only the row above and the cell to its
  // left. The first row is the cost of building each prefix of b from nothing: 0, 1, 2 and so on.
  std::vector<int> previous(b.size() + 1), current(b.size() + 1);
  std::iota(previous.begin(), previous.end(), 0);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const int substitute = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitute});
    }
    std::swap(previous, current);
  }
  return previous[b.size()];
}

std::vector<std::string> NearestNames(std::string_view wanted, const std::vector<std::string>& candidates,
                                      std::size_t limit) {
  const std::string lowerWanted = ToLower(wanted);
  struct Scored {
    bool contains;
    int score;
    std::size_t order;
  };
  std::vector<Scored> scored;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const std::string lower = ToLower(candidates[i]);
    const bool contains = !lowerWanted.empty() && lower.find(lowerWanted) != std::string::npos;
    // The score is a length for one group and a distance for the other. The sort separates the
    // groups first, so the two are never compared.
    const int score = contains ? static_cast<int>(lower.size()) : EditDistance(lowerWanted, lower);
    scored.push_back({contains, score, i});
  }
  std::stable_sort(scored.begin(), scored.end(), [](const Scored& x, const Scored& y) {
    if (x.contains != y.contains) return x.contains;
    return x.score < y.score;
  });
  std::vector<std::string> names;
  for (std::size_t i = 0; i < scored.size() && names.size() < limit; ++i) names.push_back(candidates[scored[i].order]);
  return names;
}

std::string JoinAlternatives(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}
