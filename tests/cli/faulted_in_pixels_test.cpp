// A picture's buffer sized with its pages mapped in first: the same floats as a plain resize, whatever the size,
// the threads, or what the vector held.

#include "tools/images/faulted_in_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct Case {
  const char* what;
  std::size_t held;  // floats the vector holds before (each 7)
  std::size_t count;
  int threads;
};

TEST(FaultedInPixels, GivesWhatResizeGives) {
  // 6 M floats are 24 MB, past the size that maps pages in first; an odd count ends part-way into a page.
  const Case cases[] = {
      {"large, one thread", 0, 6'000'001, 1},
      {"large, more threads than it uses", 0, 6'000'001, 15},
      {"large, threads not dividing the pages", 0, 6'291'459, 3},
      {"small", 0, 1000, 4},
      {"large, vector holding floats", 5, 6'000'001, 4},
      {"empty", 0, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> pixels(c.held, 7.0f);
    ResizeFaultedIn(pixels, c.count, c.threads);
    ASSERT_EQ(pixels.size(), c.count);
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(c.held),
                            [](float v) { return v == 7.0f; }));
    EXPECT_TRUE(std::all_of(pixels.begin() + static_cast<std::ptrdiff_t>(c.held), pixels.end(),
                            [](float v) { return v == 0.0f; }));
  }
}

}  // namespace
