// The JSON the tool prints for scripts: nesting, escapes, numbers that read back, and refused misuse.

#include <gtest/gtest.h>

#include <stdexcept>

#include "tools/common/json_writer.h"

TEST(JsonWriter, NestsObjectsAndArraysWithCommasAndIndentation) {
  JsonWriter json;
  json.BeginObject();
  json.Key("frames").BeginArray().Integer(1).Integer(2).EndArray();
  // An empty array closes on its own line as [], with no line break between the brackets.
  json.Key("empty").BeginArray().EndArray();
  json.Key("inner").BeginObject().Key("ok").Bool(true).Key("none").Null().EndObject();
  json.EndObject();
  EXPECT_EQ(json.Text(),
            "{\n  \"frames\": [\n    1,\n    2\n  ],\n  \"empty\": [],\n  \"inner\": {\n    \"ok\": true,\n"
            "    \"none\": null\n  }\n}\n");

  // An indentation of 0 puts everything on one line with no space after commas, yet the text still
  // ends in a newline.
  JsonWriter oneLine(0);
  oneLine.BeginArray().String("a").BeginObject().EndObject().Number(0.5).EndArray();
  EXPECT_EQ(oneLine.Text(), "[\"a\",{},0.5]\n");
}

TEST(JsonWriter, StringsAndNumbersAreAlwaysValidJson) {
  const struct {
    std::string text, json;
  } strings[] = {
      {"plain", "\"plain\""},
      {"quote \" and \\ back", "\"quote \\\" and \\\\ back\""},
      {"tab\tnew\nline\r", "\"tab\\tnew\\nline\\r\""},
      {"bell \a", "\"bell \\u0007\""},
      {"caf\xc3\xa9 \xe2\x82\xac", "\"caf\xc3\xa9 \xe2\x82\xac\""},   // UTF-8 kept as it is
      {"bad \xff byte", "\"bad \\ufffd byte\""},                      // not UTF-8
      {"cut \xe2\x82", "\"cut \\ufffd\\ufffd\""},                       // a sequence cut short
      {"overlong \xc0\xaf", "\"overlong \\ufffd\\ufffd\""},
      {"surrogate \xed\xa0\x80", "\"surrogate \\ufffd\\ufffd\\ufffd\""},
  };
  for (const auto& c : strings) EXPECT_EQ(JsonString(c.text), c.json) << c.text;

  // The float must be printed at float precision: widened to double it is 0.10000000149..., which
  // would print as a long tail instead of 0.1.
  EXPECT_EQ(JsonNumber(0.1f), "0.1");
  EXPECT_EQ(JsonNumber(0.1), "0.1");
  EXPECT_EQ(JsonNumber(1e30), "1e+30");
  // JSON has no literal for NaN or infinity, so both come out as null.
  EXPECT_EQ(JsonNumber(std::numeric_limits<float>::quiet_NaN()), "null");
  EXPECT_EQ(JsonNumber(-std::numeric_limits<double>::infinity()), "null");
}

TEST(JsonWriter, RefusesAValueWithoutItsKeyAndBracketsOutOfOrder) {
  // Inside an object a value is refused until a key precedes it.
  EXPECT_THROW(JsonWriter().BeginObject().Integer(1), std::logic_error);
  EXPECT_THROW(JsonWriter().BeginArray().Key("a"), std::logic_error);
  EXPECT_THROW(JsonWriter().BeginArray().EndObject(), std::logic_error);
  // The key still waits for its value, so the object cannot close.
  EXPECT_THROW(JsonWriter().BeginObject().Key("a").EndObject(), std::logic_error);
  EXPECT_THROW(JsonWriter().EndArray(), std::logic_error);
}
