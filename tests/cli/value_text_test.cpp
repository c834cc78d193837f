/*
 * Checks the value-text functions in both directions: text to float, int and bool, and float back
 * to text. The parsers return an optional, so a refusal is an empty result and not a number. The
 * nine-digit formatter is held to printf's spelling and to reading back as the same value.
 */
#include "tools/common/value_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>

TEST(ParseFloat, AcceptsWhatScriptsWrite) {
  EXPECT_EQ(ParseFloat("0.5"), 0.5f);
  EXPECT_EQ(ParseFloat("+2"), 2.0f);
  EXPECT_EQ(ParseFloat("-1e-3"), -1e-3f);
  EXPECT_EQ(ParseFloat(".25"), 0.25f);
  EXPECT_EQ(ParseFloat("inf"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(ParseFloat("-inf"), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(ParseFloat("Infinity"), std::numeric_limits<float>::infinity());
  ASSERT_TRUE(ParseFloat("nan").has_value());
  EXPECT_TRUE(std::isnan(*ParseFloat("nan")));
  EXPECT_TRUE(std::signbit(*ParseFloat("-nan")));
  // Single precision read directly: the nearest float, not a double rounded twice.
  EXPECT_EQ(ParseFloat("0.1"), 0.1f);
  // 16777217 is 2^24 + 1, halfway between the floats 16777216 and 16777218; the tie goes to the
  // even significand, 16777216.
  EXPECT_EQ(ParseFloat("16777217"), 16777216.0f);
}

TEST(ParseFloat, RefusesAnythingElse) {
  // The whole text must be a number: a good start, as in "0.5x", is not enough, and spaces at
  // either end are refused too.
  for (const char* text : {"", "+", "abc", "0.5x", "1,5", " 1", "1 ", "++1", "+-1", "0x"}) {
    EXPECT_FALSE(ParseFloat(text).has_value()) << text;
  }
}

TEST(ParseIntAndBool, ReadExactForms) {
  EXPECT_EQ(ParseInt("7"), 7);
  EXPECT_EQ(ParseInt("-3"), -3);
  EXPECT_EQ(ParseInt("+4"), 4);
  EXPECT_FALSE(ParseInt("1.0").has_value());
  EXPECT_FALSE(ParseInt("99999999999").has_value());
  EXPECT_EQ(ParseBool("TRUE"), true);
  EXPECT_EQ(ParseBool("0"), false);
  EXPECT_EQ(ParseBool("false"), false);
  EXPECT_FALSE(ParseBool("yes").has_value());
  EXPECT_FALSE(ParseBool("2").has_value());
}

TEST(FormatFloat9g, MatchesPrintfForRandomBitPatterns) {
  std::mt19937 random(12345);
  char expected[64];
  for (int i = 0; i < 200000; ++i) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    // Infinities and NaNs have their own test below, where a NaN's spelling differs from what
    // printf may give.
    if (!std::isfinite(value)) continue;
    std::snprintf(expected, sizeof expected, "%.9g", static_cast<double>(value));
    ASSERT_EQ(FormatFloat9g(value), expected) << std::bit_cast<std::uint32_t>(value);
  }
}

TEST(FormatFloat9g, RoundTripsAndSpellsSpecialValues) {
  for (float value : {0.75f, 1.0f / 3.0f, -0.0f, 1e-45f, 3.4028235e38f, 0.1f}) {
    EXPECT_EQ(ParseFloat(FormatFloat9g(value)), value);
  }
  // The comparison above takes -0 and 0 as equal, so only the text shows that the sign is kept.
  EXPECT_EQ(FormatFloat9g(-0.0f), "-0");
  EXPECT_EQ(FormatFloat9g(std::numeric_limits<float>::infinity()), "inf");
  EXPECT_EQ(FormatFloat9g(-std::numeric_limits<float>::infinity()), "-inf");
  EXPECT_EQ(FormatFloat9g(std::numeric_limits<float>::quiet_NaN()), "nan");
  EXPECT_EQ(FormatFloat9g(-std::numeric_limits<float>::quiet_NaN()), "nan");
}

TEST(FormatFloatShort, GivesTheShortestRoundTrip) {
  // Nine digits would give 0.00999999978 here; two are enough to read back the same float.
  EXPECT_EQ(FormatFloatShort(0.01f), "0.01");
  EXPECT_EQ(FormatFloatShort(32.0f), "32");
  EXPECT_EQ(FormatFloatShort(-1.0f), "-1");
}
