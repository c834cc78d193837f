// Form fields, cookies and the gate's checks as plain calls, without a socket.

#include <gtest/gtest.h>

#include "tools/editor/http_message.h"
#include "tools/editor/request_gate.h"

namespace {

// Both %20 and + decode to a space, the empty piece between two ampersands is skipped rather than
// refused, and a name with nothing after its = is kept with an empty value.
TEST(EditorMessages, FormFieldsDecodeAndRefuseBrokenEscapes) {
  const auto fields = ParseFormFields("a=1&b=x%20y+z&&c=", 8);
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->at("a"), "1");
  EXPECT_EQ(fields->at("b"), "x y z");
  EXPECT_EQ(fields->at("c"), "");
  // %00 is refused although its digits are valid hex, and so is a field with an empty name; one
  // bad field fails the whole text.
  for (const char* broken : {"a=%", "a=%4", "a=%zz", "a=%00", "=1"}) EXPECT_FALSE(ParseFormFields(broken, 8)) << broken;
  // The second argument caps the number of fields: three against a cap of 2 fail the parse instead
  // of giving back the first two.
  EXPECT_FALSE(ParseFormFields("a=1&b=2&c=3", 2));
}

TEST(EditorMessages, CookieValuesFindTheirNameOnly) {
  // A name that occurs twice gives both values in their order, and the space before the semicolon
  // is not part of "abc".
  EXPECT_EQ(CookieValues("x=1; huewright_token_80=abc ; y=2; huewright_token_80=d", "huewright_token_80"),
            (std::vector<std::string>{"abc", "d"}));
  // The whole name has to match: neither a longer name ending in ours nor port 8's cookie, whose
  // name is the beginning of port 80's, gives a value.
  EXPECT_TRUE(CookieValues("my_huewright_token_80=abc; huewright_token_8=x", "huewright_token_80").empty());
  EXPECT_TRUE(CookieValues("", "huewright_token_80").empty());
}

// Builds a request that passes a gate of the same token and port, so a test can spoil one header
// and know that the refusal comes from it.
HttpRequest Trusted(const std::string& token, int port) {
  HttpRequest request;
  request.method = "POST";
  request.path = "/api/undo";
  request.headers["host"] = "127.0.0.1:" + std::to_string(port);
  request.headers["origin"] = "http://127.0.0.1:" + std::to_string(port);
  request.headers["cookie"] = TokenCookieName(port) + "=" + token;
  return request;
}

// Names that merely begin or end like ours are not ours.
TEST(EditorGate, HostAndOriginNearMissesAreRefused) {
  const std::string token(32, 'a');
  const GateSettings gate{token, 8642, true};
  // An empty result means the request may pass. This baseline has to hold first, or the rows
  // expecting a refusal would succeed for some other reason.
  ASSERT_FALSE(GateRefusal(Trusted(token, 8642), gate));
  const struct {
    const char* host;
    bool served;
  } hosts[] = {{"127.0.0.1:8642", true},
               {"localhost:8642", true},
               {"[::1]:8642", true},
               {"localhost.evil.example:8642", false},
               {"evil-localhost:8642", false},
               {"127.0.0.1.evil.example:8642", false},
               {"127.0.0.1:86420", false},
               {"127.0.0.1:864", false},
               {"127.0.0.1", false},
               {"LOCALHOST:8642x", false},
               {"", false}};
  // Each name is tried as Host beside a good Origin, then as Origin beside a good Host. The
  // request is rebuilt in between so that only one header is ever wrong.
  for (const auto& c : hosts) {
    HttpRequest request = Trusted(token, 8642);
    request.headers["host"] = c.host;
    EXPECT_EQ(!GateRefusal(request, gate), c.served) << "Host " << c.host;
    request = Trusted(token, 8642);
    request.headers["origin"] = std::string("http://") + c.host;
    EXPECT_EQ(!GateRefusal(request, gate), c.served) << "Origin http://" << c.host;
  }
  // Without [::1] held, "localhost" could be someone else's.
  HttpRequest request = Trusted(token, 8642);
  request.headers["host"] = "localhost:8642";
  // Only the third setting differs from the gate above, which serves this same Host.
  EXPECT_TRUE(GateRefusal(request, GateSettings{token, 8642, false}));
}

TEST(EditorGate, OnlyTheCookieOfThisPortCarriesTheToken) {
  const std::string token(32, 'b');
  const GateSettings gate{token, 8642, true};
  const struct {
    std::string cookie;
    bool passes;
  } cases[] = {{"huewright_token_8642=" + token, true},
               {"huewright_token=" + token, false},        // the old, port-less name
               {"huewright_token_8643=" + token, false},   // another editor's
               {"huewright_token_8642=" + std::string(32, 'c'), false},
               // A cookie of our name planted by another page on the host does not shut us out.
               {"huewright_token_8642=junk; huewright_token_8642=" + token, true}};
  for (const auto& c : cases) {
    HttpRequest request = Trusted(token, 8642);
    // Replaces the good cookie from Trusted, leaving the row's text as the only place the token
    // can come from.
    request.headers["cookie"] = c.cookie;
    EXPECT_EQ(!GateRefusal(request, gate), c.passes) << c.cookie;
  }
}

TEST(EditorGate, TokensAreFreshAndCheckedWhole) {
  const std::string a = NewSessionToken(), b = NewSessionToken();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
  // No cookie and no Origin are set: for this GET the token travels in the query, and the full one
  // is enough to pass.
  HttpRequest request;
  request.method = "GET";
  request.path = "/";
  request.headers["host"] = "127.0.0.1:80";
  // The first 31 of 32 characters all agree, so a comparison that stopped at the shorter length
  // would let this through.
  request.query["token"] = a.substr(0, 31);
  EXPECT_TRUE(GateRefusal(request, {a, 80, true}));
  request.query["token"] = a;
  EXPECT_FALSE(GateRefusal(request, {a, 80, true}));
  EXPECT_TRUE(GateRefusal(request, {"", 80, true})) << "an empty token never matches";
}

}  // namespace
