#include "tools/editor/editor_server.h"

#include "tools/editor/request_gate.h"

ServerLimits EditorServerLimits() {
  ServerLimits limits;
  // The request line holds the path; a little more for the method, the version and the line ends.
  limits.reader.maxHeadBytes = kMaxRequestPathBytes + kMaxRequestHeaderBytes + 64;
  limits.reader.maxBodyBytes = kMaxRequestBodyBytes;
  limits.reader.maxHeaders = 64;
  limits.headDeadline = std::chrono::seconds(10);
  limits.bodyDeadline = std::chrono::seconds(10);
  limits.writeDeadline = std::chrono::seconds(30);
  limits.maxConnections = 64;
  limits.workers = 4;
  return limits;
}
