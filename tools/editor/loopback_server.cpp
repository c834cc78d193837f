#include "tools/editor/loopback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/common/tool_error.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* StatusText(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 413: return "Content Too Large";
    case 422: return "Unprocessable Content";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Status";
  }
}

std::string Serialized(const HttpResponse& response, bool keepAlive) {
  std::string text = "HTTP/1.1 " + std::to_string(response.status) + " " + StatusText(response.status) + "\r\n";
  text += "Content-Type: " + response.contentType + "\r\n";
  text += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  for (const auto& [name, value] : response.headers) text += name + ": " + value + "\r\n";
  text += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  return text + response.body;
}

void CloseDescriptor(int& descriptor) {
  if (descriptor >= 0) close(descriptor);
  descriptor = -1;
}

}  // namespace

struct LoopbackServer::State {
  struct Connection {
    explicit Connection(int descriptor, const ReaderLimits& limits) : fd(descriptor), reader(limits) {}
    int fd;
    RequestReader reader;
    Clock::time_point waitingSince;  // when it began to wait for its current request
    Clock::time_point deadline;
    bool bodyTimed = false;
    // After a refusal: the answer is out and the connection only drains what the client still sends, so closing
    // it does not reset the connection before the client has read the answer.
    bool lingering = false;
    std::size_t drained = 0;
  };
  using ConnectionPointer = std::shared_ptr<Connection>;

  State(Handler h, ServerLimits l) : handler(std::move(h)), limits(l) {}

  Handler handler;
  ServerLimits limits;
  int listeners[2] = {-1, -1};
  int wake = -1;
  std::atomic<bool> stopping{false};
  std::atomic<int> open{0};

  std::mutex mutex;
  std::condition_variable workReady;
  std::deque<ConnectionPointer> work;      // complete requests waiting for a worker
  std::deque<ConnectionPointer> returned;  // kept-alive connections handed back to the reading thread

  std::vector<ConnectionPointer> reading;  // the reading thread's own

  void Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = write(wake, &one, sizeof one);
  }

  void Drop(ConnectionPointer& connection) {
    CloseDescriptor(connection->fd);
    open.fetch_sub(1);
  }

  // A short refusal, then the connection lingers (reading and dropping, a second at most) before it closes.
  void SendAndLinger(Connection& connection, const HttpResponse& response) {
    const std::string text = Serialized(response, false);
    [[maybe_unused]] const ssize_t ignored = send(connection.fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    shutdown(connection.fd, SHUT_WR);
    connection.lingering = true;
    connection.deadline = Clock::now() + std::chrono::seconds(1);
  }

  // False once a lingering connection is done: closed by the client, drained enough, or failed.
  bool Drain(const ConnectionPointer& connection) {
    char buffer[16384];
    while (connection->drained < (std::size_t{1} << 20)) {
      const ssize_t got = recv(connection->fd, buffer, sizeof buffer, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      if (got <= 0) break;
      connection->drained += static_cast<std::size_t>(got);
    }
    ConnectionPointer closing = connection;
    Drop(closing);
    return false;
  }

  void StartWaiting(Connection& connection) {
    connection.waitingSince = Clock::now();
    connection.deadline = connection.waitingSince + limits.headDeadline;
    connection.bodyTimed = false;
  }

  // After bytes arrived (or a connection came back with bytes already read): hands a complete request to the
  // workers, answers a refused one; true when the connection stays with the reading thread.
  bool Examine(const ConnectionPointer& connection) {
    const RequestReader::State state = connection->reader.Current();
    if (state == RequestReader::State::complete) {
      {
        std::lock_guard lock(mutex);
        work.push_back(connection);
      }
      workReady.notify_one();
      return false;
    }
    if (state == RequestReader::State::refused) {
      SendAndLinger(*connection, connection->reader.Refusal());
      return true;
    }
    if (connection->reader.InBody() && !connection->bodyTimed) {
      connection->deadline = Clock::now() + limits.bodyDeadline;
      connection->bodyTimed = true;
    }
    return true;
  }

  // Reads what is there; false when the connection left the reading thread (closed, refused or complete).
  bool ReadFrom(const ConnectionPointer& connection) {
    if (connection->lingering) return Drain(connection);
    char buffer[16384];
    for (int turn = 0; turn < 8; ++turn) {
      const ssize_t got = recv(connection->fd, buffer, sizeof buffer, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (got <= 0) {
        ConnectionPointer closing = connection;
        Drop(closing);
        return false;
      }
      connection->reader.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
      if (connection->reader.Current() != RequestReader::State::needMore) break;
    }
    return Examine(connection);
  }

  void Accept(int listener) {
    while (true) {
      const int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR) continue;
        return;  // EAGAIN, or a connection that went away before it was taken
      }
      if (open.load() >= limits.maxConnections) {
        // The connection that has waited longest for a request goes, so a flood of idle or slow connections cannot
        // lock out the browser; with none waiting the newcomer is turned away.
        auto oldest = std::min_element(reading.begin(), reading.end(), [](const auto& a, const auto& b) {
          if (a->lingering != b->lingering) return a->lingering;
          return a->waitingSince < b->waitingSince;
        });
        if (oldest == reading.end()) {
          close(fd);
          continue;
        }
        Drop(*oldest);
        reading.erase(oldest);
      }
      const int yes = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      open.fetch_add(1);
      auto connection = std::make_shared<Connection>(fd, limits.reader);
      StartWaiting(*connection);
      reading.push_back(std::move(connection));
    }
  }

  void ReadingLoop() {
    std::vector<pollfd> polled;
    while (!stopping.load()) {
      polled.clear();
      for (int listener : listeners) {
        if (listener >= 0) polled.push_back({listener, POLLIN, 0});
      }
      const std::size_t fixed = polled.size();
      polled.push_back({wake, POLLIN, 0});
      Clock::time_point nearest = Clock::now() + std::chrono::seconds(1);
      for (const auto& connection : reading) {
        polled.push_back({connection->fd, POLLIN, 0});
        nearest = std::min(nearest, connection->deadline);
      }
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nearest - Clock::now()).count();
      const int ready = poll(polled.data(), polled.size(), static_cast<int>(std::clamp<long long>(wait + 1, 0, 1000)));
      if (ready < 0 && errno != EINTR) break;
      if (stopping.load()) break;

      // Connections first (their poll entries follow the fixed ones in `reading`'s order), then newcomers.
      std::vector<ConnectionPointer> still;
      still.reserve(reading.size());
      const Clock::time_point now = Clock::now();
      for (std::size_t i = 0; i < reading.size(); ++i) {
        ConnectionPointer& connection = reading[i];
        const short events = polled[fixed + 1 + i].revents;
        bool keep = true;
        if (events != 0) keep = ReadFrom(connection);
        if (keep && now >= connection->deadline) {
          if (!connection->lingering && connection->reader.Started()) {
            SendAndLinger(*connection, TextResponse(408, "the request took too long"));
          } else {
            Drop(connection);
            keep = false;
          }
        }
        if (keep) still.push_back(std::move(connection));
      }
      reading = std::move(still);

      if ((polled[fixed].revents & POLLIN) != 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t ignored = read(wake, &count, sizeof count);
      }
      std::deque<ConnectionPointer> back;
      {
        std::lock_guard lock(mutex);
        back.swap(returned);
      }
      for (ConnectionPointer& connection : back) {
        StartWaiting(*connection);
        // A request may already be waiting in what the client sent after the last one.
        if (Examine(connection)) reading.push_back(std::move(connection));
      }
      for (std::size_t i = 0; i < fixed; ++i) {
        if ((polled[i].revents & POLLIN) != 0) Accept(polled[i].fd);
      }
    }
  }

  // Sends all of `text` before the write deadline; gives up sooner once the server is stopping.
  bool SendAll(int fd, const std::string& text) {
    const Clock::time_point deadline = Clock::now() + limits.writeDeadline;
    Clock::time_point stopBy = Clock::time_point::max();
    std::size_t sent = 0;
    while (sent < text.size()) {
      const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
      const Clock::time_point now = Clock::now();
      if (stopping.load() && stopBy == Clock::time_point::max()) stopBy = now + std::chrono::milliseconds(500);
      if (now >= deadline || now >= stopBy) return false;
      pollfd entry{fd, POLLOUT, 0};
      poll(&entry, 1, 100);
    }
    return true;
  }

  void Worker() {
    while (true) {
      ConnectionPointer connection;
      {
        std::unique_lock lock(mutex);
        workReady.wait(lock, [&] { return stopping.load() || !work.empty(); });
        if (stopping.load()) return;
        connection = std::move(work.front());
        work.pop_front();
      }
      HttpResponse response;
      try {
        response = handler(connection->reader.Request());
      } catch (const std::exception& error) {
        response = TextResponse(500, std::string("the server failed: ") + error.what());
      }
      const bool keepAlive = connection->reader.KeepAlive() && !stopping.load();
      if (SendAll(connection->fd, Serialized(response, keepAlive)) && keepAlive) {
        connection->reader.Next();
        {
          std::lock_guard lock(mutex);
          returned.push_back(std::move(connection));
        }
        Wake();
      } else {
        Drop(connection);
      }
    }
  }
};

LoopbackServer::LoopbackServer(Handler handler, ServerLimits limits)
    : state_(std::make_unique<State>(std::move(handler), limits)) {
  state_->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (state_->wake < 0) throw Failure("cannot make the server's wake-up descriptor", "check the system's limits");
}

LoopbackServer::~LoopbackServer() {
  for (int& listener : state_->listeners) CloseDescriptor(listener);
  for (auto& connection : state_->reading) CloseDescriptor(connection->fd);
  for (auto* queue : {&state_->work, &state_->returned}) {
    for (auto& connection : *queue) CloseDescriptor(connection->fd);
  }
  CloseDescriptor(state_->wake);
}

namespace {

// A listening socket on the loopback address of `family`; -1 with errno set when it cannot be had.
int ListenOn(int family, int port) {
  const int fd = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Restarting on a port whose last connections linger is allowed; Linux still refuses a port another socket
  // listens on. SO_REUSEPORT, which would let two servers split one port, is never set.
  const int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  int result = 0;
  if (family == AF_INET) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    result = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  } else {
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(static_cast<std::uint16_t>(port));
    address.sin6_addr = in6addr_loopback;
    result = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  if (result == 0) result = listen(fd, 64);
  if (result != 0) {
    const int saved = errno;
    close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

int PortOf(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
  return ntohs(address.sin_port);
}

}  // namespace

int LoopbackServer::Listen(int port) {
  auto inUse = [port](const std::string& where, int error) {
    return Failure("cannot listen on " + where + ":" + std::to_string(port) + " (" + std::strerror(error) + ")",
                   "choose another --port, or leave it out for a free one");
  };
  for (int attempt = 0; attempt < 32; ++attempt) {
    const int v4 = ListenOn(AF_INET, port);
    if (v4 < 0) {
      if (port != 0) throw inUse("127.0.0.1", errno);
      throw Failure(std::string("cannot listen on 127.0.0.1 (") + std::strerror(errno) + ")", "check the system's limits");
    }
    const int chosen = PortOf(v4);
    const int v6 = ListenOn(AF_INET6, chosen);
    if (v6 >= 0 || errno == EAFNOSUPPORT || errno == EADDRNOTAVAIL) {
      state_->listeners[0] = v4;
      state_->listeners[1] = v6;
      return chosen;
    }
    const int error = errno;
    close(v4);
    // A free IPv4 port may be taken on [::1]: with no port asked for, another is tried.
    if (port != 0) throw inUse("[::1]", error);
  }
  throw Failure("cannot find a port free on both 127.0.0.1 and [::1]", "give one with --port");
}

bool LoopbackServer::BothAddresses() const { return state_->listeners[1] >= 0; }

void LoopbackServer::Run() {
  std::vector<std::thread> workers;
  for (int i = 0; i < std::max(1, state_->limits.workers); ++i) workers.emplace_back([this] { state_->Worker(); });
  state_->ReadingLoop();
  state_->stopping = true;
  {
    std::lock_guard lock(state_->mutex);
  }
  state_->workReady.notify_all();
  for (std::thread& worker : workers) worker.join();
}

void LoopbackServer::Stop() {
  state_->stopping = true;
  {
    std::lock_guard lock(state_->mutex);
  }
  state_->workReady.notify_all();
  state_->Wake();
}
