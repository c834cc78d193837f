#pragma once
// A small HTTP/1.1 server on the loopback addresses for the editor. One thread reads every connection without
// blocking, under deadlines and byte limits that hold before anything is known of the sender, so slow or huge
// requests tie up no worker and no memory; complete requests go to a few worker threads. The port is never shared
// (no SO_REUSEPORT) and is taken on both 127.0.0.1 and [::1], so no other user can answer for "localhost".

#include <chrono>
#include <functional>
#include <memory>

#include "tools/editor/http_message.h"
#include "tools/editor/request_reader.h"

struct ServerLimits {
  ReaderLimits reader;
  std::chrono::milliseconds headDeadline{10000};   // from the connection's start, or the last answer, to a whole head
  std::chrono::milliseconds bodyDeadline{10000};   // from the head to the whole body
  std::chrono::milliseconds writeDeadline{10000};  // for one answer to leave
  int maxConnections = 64;  // beyond it the connection that has waited longest for its head is dropped
  int workers = 4;
};

class LoopbackServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  LoopbackServer(Handler handler, ServerLimits limits);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Listens on 127.0.0.1 and [::1] at `port` (0: a free port both have) and returns the port; throws ToolError
  // (failure) when the port is in use on either. Where the system has no IPv6 loopback only 127.0.0.1 is taken,
  // and BothAddresses() says so.
  int Listen(int port);
  bool BothAddresses() const;

  // Serves until Stop; returns once every worker has finished its request.
  void Run();
  // From any thread (not a signal handler), before or during Run.
  void Stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
