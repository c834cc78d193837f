#pragma once
// What every request must pass before the editor looks at it: the session's secret token (from the address or
// its cookie), a Host naming the loopback address and the editor's port (so a rebound DNS name cannot reach it),
// the page's own Origin on anything that changes state, and bounded sizes.

#include <cstddef>
#include <optional>
#include <string>

#include "tools/editor/http_message.h"

inline constexpr std::size_t kMaxRequestBodyBytes = 64 * 1024;
inline constexpr std::size_t kMaxRequestPathBytes = 1024;
inline constexpr std::size_t kMaxRequestHeaderBytes = 8 * 1024;
inline constexpr std::size_t kMaxFormFields = 16;

struct GateSettings {
  std::string token;  // 32 lower-case hex digits
  int port = 0;
  // "localhost" is accepted as the Host only when the server holds both loopback addresses; otherwise another user
  // could answer the browser's localhost on the one left free.
  bool localhostServed = true;
};

// The token's cookie is named with the port: a browser sends cookies to every port of a host, so two editors (or
// a page of another loopback server) would otherwise overwrite each other's.
std::string TokenCookieName(int port);

// 128 random bits from the system's generator as 32 hex digits; throws ToolError (failure) when it has none.
std::string NewSessionToken();

// True when the request carries the token in its cookie for `port` or, for a GET, in its `token` query field.
bool CarriesToken(const HttpRequest& request, const std::string& token, int port);

// The refusal for a request that fails a check (403 for token, Host and Origin, 413 for sizes, 405 for methods
// other than GET and POST); nullopt when it passes.
std::optional<HttpResponse> GateRefusal(const HttpRequest& request, const GateSettings& settings);

// Equal length and bytes, in a time that does not depend on where they differ.
bool SameSecret(const std::string& a, const std::string& b);
