/*
 * Decides whether a request may reach the editor and makes the secret that this decision rests on.
 * NewSessionToken produces the token; GateRefusal later compares it, through CarriesToken and
 * SameSecret, with what the request presents. GateRefusal runs its checks in a fixed order and
 * answers with the first one that fails, so sizes and method are settled before Host, Origin and
 * token are looked at.
 */
#include "tools/editor/request_gate.h"

#include <cstdio>

#include "tools/common/tool_error.h"

std::string NewSessionToken() {
  unsigned char bytes[16];
  std::FILE* source = std::fopen("/dev/urandom", "rb");
  // A short read counts as a failure, so a token is not built from bytes that were left unset.
  const bool read = source != nullptr && std::fread(bytes, 1, sizeof bytes, source) == sizeof bytes;
  if (source != nullptr) std::fclose(source);
  if (!read) throw Failure("cannot read random bytes from /dev/urandom for the editor's token", "check /dev/urandom");
  static const char digits[] = "0123456789abcdef";
  std::string token;
  for (unsigned char byte : bytes) {
    // High half first: byte 0xa7 becomes "a7", and 16 bytes give 32 digits.
    token += digits[byte >> 4];
    token += digits[byte & 15];
  }
  return token;
}

bool SameSecret(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  // Differing bits pile up in `difference` with no early exit; leaving at the first mismatch would
  // let the timing show how many leading bytes were right.
  for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

std::string TokenCookieName(int port) { return "huewright_token_" + std::to_string(port); }

bool CarriesToken(const HttpRequest& request, const std::string& token, int port) {
  // Without this, an unset token would match an empty `token=` field.
  if (token.empty()) return false;
  // Any cookie of our name may be the one: a page elsewhere on the host may have planted another of that name.
  for (const std::string& cookie : CookieValues(request.Header("cookie"), TokenCookieName(port))) {
    if (SameSecret(cookie, token)) return true;
  }
  const auto query = request.query.find("token");
  // A POST has to bring the cookie; the query field does not count for it.
  return request.method == "GET" && query != request.query.end() && SameSecret(query->second, token);
}

namespace {

bool IsLoopbackHost(const std::string& host, const GateSettings& settings) {
  const std::string suffix = ":" + std::to_string(settings.port);
  return host == "127.0.0.1" + suffix || host == "[::1]" + suffix || (settings.localhostServed && host == "localhost" + suffix);
}

bool IsOwnOrigin(const std::string& origin, const GateSettings& settings) {
  const std::string prefix = "http://";
  // The prefix test must come first: substr throws when the origin is shorter than the prefix, as
  // an empty one is.
  return origin.compare(0, prefix.size(), prefix) == 0 && IsLoopbackHost(origin.substr(prefix.size()), settings);
}

}  // namespace

std::optional<HttpResponse> GateRefusal(const HttpRequest& request, const GateSettings& settings) {
  std::size_t headerBytes = 0;
  for (const auto& [name, value] : request.headers) headerBytes += name.size() + value.size() + 4;
  if (request.path.size() > kMaxRequestPathBytes || headerBytes > kMaxRequestHeaderBytes) {
    return TextResponse(413, "request too large");
  }
  if (request.body.size() > kMaxRequestBodyBytes) return TextResponse(413, "request body too large");
  if (request.method != "GET" && request.method != "POST") return TextResponse(405, "only GET and POST");
  if (!IsLoopbackHost(request.Header("host"), settings)) return TextResponse(403, "foreign Host");
  if (request.method == "POST" && !IsOwnOrigin(request.Header("origin"), settings)) {
    return TextResponse(403, "foreign or missing Origin");
  }
  if (!CarriesToken(request, settings.token, settings.port)) return TextResponse(403, "missing or wrong token");
  return std::nullopt;
}
