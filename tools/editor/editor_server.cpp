#include "tools/editor/editor_server.h"

#include <httplib.h>

#include "tools/editor/editor_requests.h"
#include "tools/value_text.h"

namespace {

HttpRequest FromHttplib(const httplib::Request& in) {
  HttpRequest request;
  request.method = in.method;
  request.path = in.path;
  for (const auto& [name, value] : in.params) request.query[name] = value;
  // Repeated headers keep their first value; the checks look at Host, Origin and Cookie, which come once.
  for (const auto& [name, value] : in.headers) request.headers.emplace(ToLower(name), value);
  request.body = in.body;
  return request;
}

}  // namespace

void ServeEditorRequests(httplib::Server& server, EditorRequests& requests) {
  server.set_payload_max_length(kMaxRequestBodyBytes);
  // Answers go out at once instead of waiting for the browser to acknowledge the headers.
  server.set_tcp_nodelay(true);
  const auto handle = [&requests](const httplib::Request& in, httplib::Response& out) {
    const HttpResponse response = requests.Handle(FromHttplib(in));
    out.status = response.status;
    for (const auto& [name, value] : response.headers) out.set_header(name, value);
    out.set_content(response.body, response.contentType.c_str());
  };
  server.Get(".*", handle);
  server.Post(".*", handle);
  server.Put(".*", handle);
  server.Delete(".*", handle);
  server.Options(".*", handle);
  server.Patch(".*", handle);
}
