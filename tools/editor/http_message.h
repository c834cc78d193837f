#pragma once
// An HTTP request and response as the editor's handlers see them, independent of any socket or server library,
// so every request can be handled (and tested, and fuzzed) by a plain call.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct HttpRequest {
  std::string method;                          // "GET", "POST", ...
  std::string path;                            // without the query, still percent-encoded
  std::map<std::string, std::string> query;    // decoded
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  // "" when absent.
  std::string Header(const std::string& lowerCaseName) const;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

HttpResponse TextResponse(int status, std::string text);
HttpResponse JsonResponse(std::string json);

// application/x-www-form-urlencoded fields ("a=1&b=x%20y"); nullopt when malformed or holding more than
// `maxFields` fields.
std::optional<std::map<std::string, std::string>> ParseFormFields(std::string_view text, std::size_t maxFields);
// %XX and '+' decoded; nullopt for a broken escape or a NUL.
std::optional<std::string> PercentDecode(std::string_view text);
// The values of every cookie of that name in a Cookie header, in their order.
std::vector<std::string> CookieValues(std::string_view cookieHeader, std::string_view name);
