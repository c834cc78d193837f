// The server against clients that stall, flood or squat: slow heads, huge heads and bodies, more connections than
// allowed, a port already taken. Loopback only, each case bounded to a few seconds and a few dozen connections.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "tests/editor/raw_client.h"
#include "tools/editor/loopback_server.h"
#include "tools/common/tool_error.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

ServerLimits TestLimits() {
  ServerLimits limits;
  limits.reader.maxHeadBytes = 2048;
  limits.reader.maxBodyBytes = 4096;
  limits.headDeadline = 1000ms;
  limits.bodyDeadline = 1000ms;
  limits.writeDeadline = 2000ms;
  limits.maxConnections = 16;
  limits.workers = 2;
  return limits;
}

class ServerTest : public ::testing::Test {
 protected:
  void Start(ServerLimits limits = TestLimits()) {
    server = std::make_unique<LoopbackServer>(
        [this](const HttpRequest& request) {
          ++handled;
          return TextResponse(200, request.method + " " + request.path + " " + std::to_string(request.body.size()));
        },
        limits);
    port = server->Listen(0);
    runner = std::thread([this] { server->Run(); });
  }
  void TearDown() override {
    if (server) server->Stop();
    if (runner.joinable()) runner.join();
  }
  // A whole normal request on a new connection, and how long its answer took.
  std::pair<int, Clock::duration> NormalRequest(bool ipv6 = false) {
    const auto start = Clock::now();
    RawClient client(port, ipv6);
    if (!client.Connected()) return {-1, Clock::now() - start};
    client.Send("GET /ok HTTP/1.1\r\nHost: h\r\n\r\n");
    const std::string answer = client.ReceiveResponse(3s);
    return {StatusOf(answer), Clock::now() - start};
  }

  std::unique_ptr<LoopbackServer> server;
  std::thread runner;
  int port = 0;
  std::atomic<int> handled{0};
};

TEST_F(ServerTest, AnswersOnBothLoopbackAddressesAndKeepsConnectionsAlive) {
  Start();
  ASSERT_TRUE(server->BothAddresses()) << "this machine has an IPv6 loopback";
  EXPECT_EQ(NormalRequest(false).first, 200);
  EXPECT_EQ(NormalRequest(true).first, 200);
  RawClient client(port);
  // Two requests in one write, the second with a chunked body: both answered on the same connection.
  ASSERT_TRUE(client.Send("GET /a HTTP/1.1\r\n\r\nPOST /b HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"));
  const std::string first = client.ReceiveResponse(2s);
  EXPECT_NE(first.find("GET /a 0"), std::string::npos) << first;
  const std::string second = first.substr(first.find("GET /a 0") + 8) + client.ReceiveResponse(2s);
  EXPECT_NE(second.find("POST /b 3"), std::string::npos) << second;
}

TEST_F(ServerTest, APortInUseOnEitherAddressIsRefused) {
  // A socket of someone else's on 127.0.0.1, then one on [::1] only: the server takes neither port.
  for (const bool ipv6 : {false, true}) {
    const int squatter = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int chosen = 0;
    if (ipv6) {
      const int yes = 1;
      setsockopt(squatter, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
      sockaddr_in6 address{};
      address.sin6_family = AF_INET6;
      address.sin6_addr = in6addr_loopback;
      ASSERT_EQ(bind(squatter, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
      socklen_t length = sizeof address;
      getsockname(squatter, reinterpret_cast<sockaddr*>(&address), &length);
      chosen = ntohs(address.sin6_port);
    } else {
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ASSERT_EQ(bind(squatter, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
      socklen_t length = sizeof address;
      getsockname(squatter, reinterpret_cast<sockaddr*>(&address), &length);
      chosen = ntohs(address.sin_port);
    }
    ASSERT_EQ(listen(squatter, 4), 0);
    LoopbackServer second([](const HttpRequest&) { return TextResponse(200, ""); }, TestLimits());
    EXPECT_THROW(second.Listen(chosen), ToolError) << (ipv6 ? "[::1]" : "127.0.0.1") << ":" << chosen;
    close(squatter);
  }
  // And a second server on the port of a running one.
  Start();
  LoopbackServer second([](const HttpRequest&) { return TextResponse(200, ""); }, TestLimits());
  EXPECT_THROW(second.Listen(port), ToolError);
}

TEST_F(ServerTest, SlowClientsNeitherStallOthersNorStayOpen) {
  Start();
  // More slow-loris connections than workers, each sending one byte of its head every 100 ms.
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 6; ++i) slow.push_back(std::make_unique<RawClient>(port));
  std::atomic<bool> dripping{true};
  std::thread drip([&] {
    const std::string head = "GET /slow HTTP/1.1\r\nX-Padding: ";
    for (std::size_t at = 0; dripping && at < 40; ++at) {
      for (auto& client : slow) client->Send(std::string(1, head[at % head.size()]));
      std::this_thread::sleep_for(100ms);
    }
  });
  std::this_thread::sleep_for(200ms);
  const auto [status, took] = NormalRequest();
  EXPECT_EQ(status, 200);
  EXPECT_LT(took, 2s);
  // The head deadline (1 s) ends every slow connection with 408, however steadily it sends.
  for (auto& client : slow) {
    const std::string answer = client->Receive(3s);
    EXPECT_EQ(StatusOf(answer), 408) << answer;
    EXPECT_TRUE(client->ClosedByServer());
  }
  dripping = false;
  drip.join();
  // A request whose body stalls ends the same way.
  RawClient stalled(port);
  stalled.Send("POST /x HTTP/1.1\r\nContent-Length: 100\r\n\r\nonly a part");
  EXPECT_EQ(StatusOf(stalled.Receive(3s)), 408);
  EXPECT_EQ(handled.load(), 1);
}

TEST_F(ServerTest, HugeHeadsAndBodiesAreRefusedAsTheyArrive) {
  Start();
  // Header lines without end: the server answers 431 and closes long before 8 MB are sent.
  RawClient headers(port);
  headers.Send("GET / HTTP/1.1\r\n");
  std::size_t sent = 0;
  const std::string line = "X-Filler: " + std::string(1000, 'f') + "\r\n";
  while (sent < (8u << 20) && headers.Send(line)) sent += line.size();
  EXPECT_LT(sent, 8u << 20) << "the server kept reading";
  EXPECT_EQ(StatusOf(headers.Receive(2s)), 431);

  const struct {
    std::string head;
    int status;
  } cases[] = {{"POST / HTTP/1.1\r\nContent-Length: 250000000\r\n\r\n", 413},
               {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nEE6B280\r\n", 413},
               {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n800\r\n" + std::string(2048, 'b') + "\r\n801\r\n", 413}};
  for (const auto& c : cases) {
    RawClient client(port);
    client.Send(c.head);
    // The rest of the body is pushed until the server has closed.
    std::size_t pushed = 0;
    const std::string block(65536, 'b');
    while (pushed < (64u << 20) && client.Send(block)) pushed += block.size();
    EXPECT_LT(pushed, 64u << 20) << c.head.substr(0, 60);
    EXPECT_EQ(StatusOf(client.Receive(2s)), c.status) << c.head.substr(0, 60);
  }
  EXPECT_EQ(handled.load(), 0);
}

TEST_F(ServerTest, BeyondTheConnectionCapTheLongestWaitingGoes) {
  ServerLimits limits = TestLimits();
  limits.headDeadline = 5000ms;
  Start(limits);
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < limits.maxConnections + 4; ++i) {
    idle.push_back(std::make_unique<RawClient>(port));
    idle.back()->Send("G");
    std::this_thread::sleep_for(5ms);
  }
  const auto [status, took] = NormalRequest();
  EXPECT_EQ(status, 200);
  EXPECT_LT(took, 2s);
  // The first ones were dropped to make room.
  EXPECT_EQ(idle.front()->Receive(500ms), "");
  EXPECT_TRUE(idle.front()->ClosedByServer());
}

TEST_F(ServerTest, StopEndsRunPromptlyWithSlowClientsOpen) {
  Start();
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 8; ++i) {
    slow.push_back(std::make_unique<RawClient>(port));
    slow.back()->Send("GET / HTTP/1.1\r\nX: ");
  }
  std::this_thread::sleep_for(100ms);
  const auto start = Clock::now();
  server->Stop();
  runner.join();
  EXPECT_LT(Clock::now() - start, 1s);
}

}  // namespace
