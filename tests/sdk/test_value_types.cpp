/*
 * Checks the small value types of sdk/max_types.h: time intervals, colours, the matrix and class
 * IDs. Each test builds its own values and compares exact results, so the tests share no state and
 * can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sdk/max_types.h"

namespace {

TEST(IntervalTest, ForeverAndNeverHaveTheHostsEnds) {
  // Written as a subtraction because 2147483648 doesn't fit a 32-bit int, so its negative can't be
  // written directly.
  EXPECT_EQ(FOREVER.Start(), -2147483647 - 1);
  EXPECT_EQ(FOREVER.End(), 2147483647);
  EXPECT_EQ(NEVER.Start(), TIME_NegInfinity);
  EXPECT_EQ(NEVER.End(), TIME_NegInfinity);
  EXPECT_TRUE(NEVER.Empty());
  EXPECT_TRUE(Interval().Empty());
  EXPECT_EQ(Interval(), NEVER);
  EXPECT_FALSE(FOREVER.Empty());
  EXPECT_TRUE(FOREVER.InInterval(0));
  // NEVER starts and ends at the same time yet doesn't contain it, whereas Interval(10, 10) below
  // holds one tick.
  EXPECT_FALSE(NEVER.InInterval(TIME_NegInfinity));
}

TEST(IntervalTest, IntersectionIsTheCommonPart) {
  struct Case {
    Interval a, b, expected;
  };
  const Case cases[] = {
      {Interval(0, 100), Interval(50, 200), Interval(50, 100)},
      {Interval(0, 100), FOREVER, Interval(0, 100)},
      {Interval(10, 10), Interval(0, 20), Interval(10, 10)},
      {Interval(0, 10), Interval(10, 20), Interval(10, 10)},
      {Interval(0, 10), Interval(11, 20), NEVER},  // disjoint: empty
      {Interval(0, 10), NEVER, NEVER},
      {NEVER, FOREVER, NEVER},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a & c.b, c.expected) << c.a.Start() << ".." << c.a.End() << " & " << c.b.Start() << ".." << c.b.End();
    Interval narrowed = c.a;
    // The in-place form must agree with the operator above.
    narrowed &= c.b;
    EXPECT_EQ(narrowed, c.expected);
  }
}

TEST(ColorTest, ClampMinMaxLimitsEachComponent) {
  Color c(1.5f, -0.2f, 0.5f);
  c.ClampMinMax();
  EXPECT_EQ(c, Color(1.0f, 0.0f, 0.5f));
  Color n(std::numeric_limits<float>::quiet_NaN(), 2.0f, -INFINITY);
  n.ClampMinMax();
  // NaN passes through the clamp, while infinities are cut to the range.
  EXPECT_TRUE(std::isnan(n.r));
  EXPECT_EQ(n.g, 1.0f);
  EXPECT_EQ(n.b, 0.0f);
}

TEST(ColorTest, AColorCarriesAlphaAndConvertsFromColor) {
  const AColor a(Color(0.2f, 0.4f, 0.6f));
  EXPECT_EQ(a, AColor(0.2f, 0.4f, 0.6f, 1.0f));
  EXPECT_EQ(AColor(Color(1, 2, 3), 0.5f).a, 0.5f);
  EXPECT_EQ(a.ToColor(), Color(0.2f, 0.4f, 0.6f));
}

TEST(Matrix3Test, IdentityMatrixFromAnyState) {
  Matrix3 m;
  EXPECT_FALSE(m.IsIdentity());
  // Dirties an entry that must be 0 in the identity, so IdentityMatrix has to overwrite old
  // contents.
  m.m[3][1] = 7.0f;
  m.IdentityMatrix();
  EXPECT_TRUE(m.IsIdentity());
}

TEST(ClassIdTest, ComparesByBothParts) {
  const Class_ID a(0x9365CA45UL, 0x85475575UL);
  EXPECT_EQ(a.PartA(), 0x9365CA45UL);
  EXPECT_EQ(a.PartB(), 0x85475575UL);
  EXPECT_EQ(a, Class_ID(0x9365CA45UL, 0x85475575UL));
  EXPECT_NE(a, Class_ID(0x9365CA45UL, 0));
  // Part A decides first and part B only breaks ties, so (1, 9) sorts before (2, 0).
  EXPECT_TRUE(Class_ID(1, 2) < Class_ID(1, 3));
  EXPECT_TRUE(Class_ID(1, 9) < Class_ID(2, 0));
  EXPECT_EQ(TEXMAP_CLASS_ID, 0xC10UL);
}

}  // namespace
