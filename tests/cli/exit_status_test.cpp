// Which exit status a batch that skipped frames of several kinds ends with.

#include <gtest/gtest.h>

#include "tools/common/tool_error.h"

TEST(ExitStatus, TheMoreSeriousOfTwoWinsWhicheverComesFirst) {
  using enum ExitStatus;
  // Read in order, the rows climb from success through inputMissing, inputDamaged, outputFailed
  // and usage to failure; the pair of inputMissing and failure adds two that are not neighbours.
  const struct {
    ExitStatus a, b, worse;
  } cases[] = {
      {success, inputMissing, inputMissing},   {inputMissing, inputDamaged, inputDamaged},
      {inputDamaged, outputFailed, outputFailed}, {outputFailed, usage, usage},
      {usage, failure, failure},               {inputMissing, failure, failure},
      {success, success, success},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MoreSerious(c.a, c.b), c.worse) << static_cast<int>(c.a) << " " << static_cast<int>(c.b);
    // Without the swapped call, a function that returned its second argument would pass every row.
    EXPECT_EQ(MoreSerious(c.b, c.a), c.worse) << static_cast<int>(c.b) << " " << static_cast<int>(c.a);
  }
}
