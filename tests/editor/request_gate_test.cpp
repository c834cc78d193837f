// Form fields, cookies and the gate's checks as plain calls, without a socket.

#include <gtest/gtest.h>

#include "tools/editor/http_message.h"
#include "tools/editor/request_gate.h"

namespace {

TEST(EditorMessages, FormFieldsDecodeAndRefuseBrokenEscapes) {
  const auto fields = ParseFormFields("a=1&b=x%20y+z&&c=", 8);
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->at("a"), "1");
  EXPECT_EQ(fields->at("b"), "x y z");
  EXPECT_EQ(fields->at("c"), "");
  for (const char* broken : {"a=%", "a=%4", "a=%zz", "a=%00", "=1"}) EXPECT_FALSE(ParseFormFields(broken, 8)) << broken;
  EXPECT_FALSE(ParseFormFields("a=1&b=2&c=3", 2));
}

TEST(EditorMessages, CookieValueFindsItsNameOnly) {
  EXPECT_EQ(CookieValue("x=1; huewright_token=abc ; y=2", "huewright_token"), "abc");
  EXPECT_FALSE(CookieValue("my_huewright_token=abc", "huewright_token"));
  EXPECT_FALSE(CookieValue("", "huewright_token"));
}

TEST(EditorGate, TokensAreFreshAndCheckedWhole) {
  const std::string a = NewSessionToken(), b = NewSessionToken();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
  HttpRequest request;
  request.method = "GET";
  request.path = "/";
  request.headers["host"] = "127.0.0.1:80";
  request.query["token"] = a.substr(0, 31);
  EXPECT_TRUE(GateRefusal(request, {a, 80}));
  request.query["token"] = a;
  EXPECT_FALSE(GateRefusal(request, {a, 80}));
  EXPECT_TRUE(GateRefusal(request, {"", 80})) << "an empty token never matches";
}

}  // namespace
