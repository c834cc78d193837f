/*
 * Checks the text format of eval by calling its functions directly, without starting the tool.
 * ParseEvalLine sorts a line into skipped, sample or malformed, with a problem text for the last
 * and twelve floats for a sample. AppendEvalResult goes the other way and adds four components to
 * a string as one line.
 */
#include "tools/cli/eval_protocol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(ParseEvalLine, ClassifiesLines) {
  struct Case {
    const char* line;
    EvalLineKind kind;
    const char* problem;
  };
  // A "#" starts a comment only at the front of a line. After twelve numbers it is one field too
  // many and is reported as such, not as a bad number.
  const Case cases[] = {
      {"", EvalLineKind::skipped, ""},
      {"   \t ", EvalLineKind::skipped, ""},
      {"# background foreground", EvalLineKind::skipped, ""},
      {"  # indented comment", EvalLineKind::skipped, ""},
      {"1 2 3 4 5 6 7 8 9 10 11 12", EvalLineKind::sample, ""},
      {"\t1\t2 3  4 5 6 7 8 9 10 11 12  \r", EvalLineKind::sample, ""},
      {"1 2 3 4 5 6 7 8 9 10 11", EvalLineKind::malformed, "11 numbers instead of 12"},
      {"1 2 3 4 5 6 7 8 9 10 11 12 13", EvalLineKind::malformed, "more than 12 numbers"},
      {"1 2 3 x 5 6 7 8 9 10 11 12", EvalLineKind::malformed, "\"x\" is not a number"},
      {"1 2 3 4 5 6 7 8 9 10 11 12 # trailing", EvalLineKind::malformed, "more than 12 numbers"},
      {"1,2,3,4,5,6,7,8,9,10,11,12", EvalLineKind::malformed, "\"1,2,3,4,5,6,7,8,9,10,11,12\" is not a number"},
  };
  for (const Case& c : cases) {
    const EvalLine parsed = ParseEvalLine(c.line);
    EXPECT_EQ(parsed.kind, c.kind) << c.line;
    EXPECT_EQ(parsed.problem, c.problem) << c.line;
  }
}

TEST(ParseEvalLine, ReadsTheTwelveValuesInOrderWithSpecialValues) {
  const EvalLine parsed = ParseEvalLine("0.5 -2 inf -inf nan 1e-3 +7 0 0 0 0 1");
  ASSERT_EQ(parsed.kind, EvalLineKind::sample);
  EXPECT_EQ(parsed.sample[0], 0.5f);
  EXPECT_EQ(parsed.sample[1], -2.0f);
  EXPECT_EQ(parsed.sample[2], std::numeric_limits<float>::infinity());
  EXPECT_EQ(parsed.sample[3], -std::numeric_limits<float>::infinity());
  // NaN is unequal to everything, itself included, so EXPECT_EQ could not check it.
  EXPECT_TRUE(std::isnan(parsed.sample[4]));
  EXPECT_EQ(parsed.sample[5], 1e-3f);
  EXPECT_EQ(parsed.sample[6], 7.0f);
  EXPECT_EQ(parsed.sample[11], 1.0f);
}

TEST(AppendEvalResult, WritesOneLineOfFourComponents) {
  std::string out;
  // The sign of a NaN is dropped in the output, while that of -0 and of -inf is kept.
  AppendEvalResult(out, 0.75f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::quiet_NaN(),
                    1.0f / 3.0f);
  AppendEvalResult(out, 0.0f, -0.0f, 1e10f, -std::numeric_limits<float>::infinity());
  EXPECT_EQ(out, "0.75 inf nan 0.333333343\n0 -0 1e+10 -inf\n");
}
