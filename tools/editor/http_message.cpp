/*
 * Builds simple responses and takes apart the encoded text of a request, its form fields and
 * cookies. ParseFormFields splits at the raw '&' and '=' before PercentDecode sees either half, so
 * an encoded separator stays part of the data. One malformed field rejects the whole form, whereas
 * a cookie pair without '=' is just skipped.
 */
#include "tools/editor/http_message.h"

std::string HttpRequest::Header(const std::string& lowerCaseName) const {
  const auto it = headers.find(lowerCaseName);
  return it != headers.end() ? it->second : std::string();
}

HttpResponse TextResponse(int status, std::string text) {
  HttpResponse response;
  response.status = status;
  response.body = std::move(text);
  return response;
}

HttpResponse JsonResponse(std::string json) {
  HttpResponse response;
  response.contentType = "application/json";
  response.body = std::move(json);
  return response;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Distinct from the digit 0, so PercentDecode can tell a broken escape.
  return -1;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::string> PercentDecode(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Looks at the raw character, so "%2B" still yields a real plus.
    if (c == '+') {
      c = ' ';
    } else if (c == '%') {
      // The second digit sits at i + 2. "%4" has size 2 and fails; "%41" passes and gives 4 * 16 +
      // 1 = 65, 'A'.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      c = static_cast<char>(high * 16 + low);
      i += 2;
    }
    // Tested after decoding, which catches "%00" as well as a raw NUL.
    if (c == '\0') return std::nullopt;
    decoded += c;
  }
  return decoded;
}

std::optional<std::map<std::string, std::string>> ParseFormFields(std::string_view text, std::size_t maxFields) {
  std::map<std::string, std::string> fields;
  while (!text.empty()) {
    const auto amp = text.find('&');
    const std::string_view field = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    if (field.empty()) continue;
    // The map's size counts distinct names: with a limit of 2, "a=1&a=2&b=3" passes.
    if (fields.size() >= maxFields) return std::nullopt;
    const auto equals = field.find('=');
    auto name = PercentDecode(field.substr(0, equals));
    // The first '=' splits, so "x=1=2" gives "1=2"; a field without one gets an empty value.
    auto value = PercentDecode(equals == std::string_view::npos ? std::string_view() : field.substr(equals + 1));
    if (!name || !value || name->empty()) return std::nullopt;
    // A repeated name keeps its last value.
    fields[*name] = *value;
  }
  return fields;
}

std::vector<std::string> CookieValues(std::string_view cookieHeader, std::string_view name) {
  std::vector<std::string> values;
  while (!cookieHeader.empty()) {
    const auto semicolon = cookieHeader.find(';');
    const std::string_view pair = Trimmed(cookieHeader.substr(0, semicolon));
    cookieHeader = semicolon == std::string_view::npos ? std::string_view() : cookieHeader.substr(semicolon + 1);
    const auto equals = pair.find('=');
    if (equals != std::string_view::npos && Trimmed(pair.substr(0, equals)) == name) {
      // Values are kept as sent, without percent-decoding or removal of quotes.
      values.emplace_back(Trimmed(pair.substr(equals + 1)));
    }
  }
  return values;
}
