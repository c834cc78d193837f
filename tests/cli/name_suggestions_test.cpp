/*
 * Checks the edit distance between two strings, the ranking of known names against a mistyped one,
 * and the joining of alternatives into a phrase, each on literal inputs.
 */
#include "tools/common/name_suggestions.h"

#include <gtest/gtest.h>

TEST(EditDistance, CountsInsertsDeletesAndSubstitutions) {
  EXPECT_EQ(EditDistance("", ""), 0);
  EXPECT_EQ(EditDistance("blend", "blend"), 0);
  EXPECT_EQ(EditDistance("blnd", "blend"), 1);
  EXPECT_EQ(EditDistance("bland", "blend"), 1);
  // Three edits: k becomes s, e becomes i, and a g is added at the end.
  EXPECT_EQ(EditDistance("kitten", "sitting"), 3);
  EXPECT_EQ(EditDistance("", "abc"), 3);
}

TEST(NearestNames, PrefersContainingNamesThenTheClosest) {
  const std::vector<std::string> names = {"blend", "inputLow", "inputGamma", "inputHigh", "outputLow", "lowTint",
                                          "lowTintValue", "redOperation"};
  EXPECT_EQ(NearestNames("blnd", names, 1), std::vector<std::string>{"blend"});
  EXPECT_EQ(NearestNames("gamma", names, 1), std::vector<std::string>{"inputGamma"});
  EXPECT_EQ(NearestNames("INPUTLOW", names, 1), std::vector<std::string>{"inputLow"});
  EXPECT_EQ(NearestNames("lowtint", names, 2), (std::vector<std::string>{"lowTint", "lowTintValue"}));
  // One missing m leaves inputGamma at distance 1, so it leads; the places after it are left open.
  EXPECT_EQ(NearestNames("inputGama", names, 3).front(), "inputGamma");
}

TEST(JoinAlternatives, ReadsAsASentence) {
  EXPECT_EQ(JoinAlternatives({"a"}), "a");
  EXPECT_EQ(JoinAlternatives({"a", "b"}), "a or b");
  EXPECT_EQ(JoinAlternatives({"a", "b", "c"}), "a, b or c");
}
