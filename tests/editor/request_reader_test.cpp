// Requests read from bytes as they arrive, with the limits applied while reading.

#include <gtest/gtest.h>

#include "tools/editor/request_reader.h"

namespace {

// Limits low enough to cross with short texts. The refusal rows further down are worked out from
// these numbers, so changing one here means changing those rows too.
ReaderLimits Small() {
  ReaderLimits limits;
  limits.maxHeadBytes = 256;
  limits.maxHeaders = 4;
  limits.maxBodyBytes = 32;
  return limits;
}

// Feeds the text whole and byte by byte; both must end the same way.
RequestReader::State FeedBothWays(const std::string& text, RequestReader& whole) {
  // The caller's reader must be fresh and made with these same limits, or the two runs could end
  // differently for reasons that have nothing to do with how the bytes were cut up.
  RequestReader bytewise(Small());
  RequestReader::State last = RequestReader::State::needMore;
  for (char c : text) {
    last = bytewise.Feed(std::string_view(&c, 1));
    // Stops at the first final state, so the last state is the one that ended the request and not
    // the effect of a further byte.
    if (last != RequestReader::State::needMore) break;
  }
  const RequestReader::State state = whole.Feed(text);
  EXPECT_EQ(state, last) << text;
  // Body and path are compared only for complete requests; after a refusal the two states alone
  // are compared.
  if (state == RequestReader::State::complete && last == state) {
    EXPECT_EQ(bytewise.Request().body, whole.Request().body);
    EXPECT_EQ(bytewise.Request().path, whole.Request().path);
  }
  return state;
}

TEST(RequestReader, ReadsHeadQueryAndBodies) {
  RequestReader reader(Small());
  ASSERT_EQ(FeedBothWays("GET /api/preview?generation=3&view=a%20b HTTP/1.1\r\nHost: x:1\r\nX-A:  v  \r\n\r\n", reader),
            RequestReader::State::complete);
  EXPECT_EQ(reader.Request().method, "GET");
  EXPECT_EQ(reader.Request().path, "/api/preview");
  EXPECT_EQ(reader.Request().query.at("generation"), "3");
  EXPECT_EQ(reader.Request().query.at("view"), "a b");
  // The header was sent as X-A with extra spaces around its value; it is found by its lower-case
  // name and comes back trimmed.
  EXPECT_EQ(reader.Request().Header("x-a"), "v");
  EXPECT_TRUE(reader.KeepAlive());

  RequestReader sized(Small());
  ASSERT_EQ(FeedBothWays("POST /e HTTP/1.1\r\nContent-Length: 5\r\n\r\nab=cd", sized), RequestReader::State::complete);
  EXPECT_EQ(sized.Request().body, "ab=cd");

  RequestReader chunked(Small());
  // The size 3 carries an extension, which is ignored, and A is hexadecimal for 10, so the body is
  // 3 + 10 = 13 bytes. After the 0 chunk the trailer line T: 1 is read up to the empty line and
  // adds nothing to the body.
  ASSERT_EQ(FeedBothWays("POST /e HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\nA\r\n0123456789\r\n0\r\nT: 1\r\n\r\n",
                         chunked),
            RequestReader::State::complete);
  EXPECT_EQ(chunked.Request().body, "abc0123456789");
}

TEST(RequestReader, PipelinedRequestsAndConnectionEnds) {
  RequestReader reader(Small());
  // One Feed brings three requests but stops at the first; the rest stays held in the reader. Next
  // drops the finished request and goes on with the held bytes, so Current can be complete without
  // another Feed. Read what you need from Request before calling Next.
  ASSERT_EQ(reader.Feed("GET /a HTTP/1.1\r\n\r\nPOST /b HTTP/1.1\r\nContent-Length: 2\r\n\r\nxyGET /c HTTP/1.0\r\n\r\n"),
            RequestReader::State::complete);
  EXPECT_EQ(reader.Request().path, "/a");
  reader.Next();
  ASSERT_EQ(reader.Current(), RequestReader::State::complete);
  EXPECT_EQ(reader.Request().path, "/b");
  EXPECT_EQ(reader.Request().body, "xy");
  reader.Next();
  ASSERT_EQ(reader.Current(), RequestReader::State::complete);
  EXPECT_EQ(reader.Request().path, "/c");
  EXPECT_FALSE(reader.KeepAlive()) << "HTTP/1.0 without keep-alive";
  RequestReader closing(Small());
  ASSERT_EQ(closing.Feed("GET / HTTP/1.1\r\nConnection: close\r\n\r\n"), RequestReader::State::complete);
  EXPECT_FALSE(closing.KeepAlive());
}

TEST(RequestReader, RefusesWhileReading) {
  const std::string many(300, 'h');
  // The chunk sizes are hexadecimal: 21 is 33, one past the body limit of 32, and 10 then 11 are
  // 16 + 17 = 33, so the limit holds for the sum of the chunks. Both are refused at the size line,
  // before the data comes. A Content-Length too big for 64 bits counts as too large (413), a
  // negative one as malformed (400).
  const struct {
    std::string text;
    int status;
  } cases[] = {
      {"GET / HTTP/1.1\r\nX: " + many, 431},  // no end of head in sight, already past the limit
      {"GET / HTTP/1.1\r\nA: 1\r\nB: 1\r\nC: 1\r\nD: 1\r\nE: 1\r\n\r\n", 431},
      {"POST / HTTP/1.1\r\nContent-Length: 33\r\n\r\n", 413},  // refused before the body comes
      {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", 413},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n21\r\n", 413},  // one chunk past the limit
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n0123456789abcdef\r\n11\r\n", 413},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
      // 256 bytes before the CR: past the chunk line's limit whether the CR comes alone or with the LF
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1;" + std::string(254, 'e') + "\r\n", 400},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabX", 400},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", 501},
      {"POST / HTTP/1.1\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nX: 1\r\n folded\r\n\r\n", 400},
      {"GET / HTTP/2.0\r\n\r\n", 505},
      {"GET  / HTTP/1.1\r\n\r\n", 400},
      {"GET http://evil/ HTTP/1.1\r\n\r\n", 400},
      {"GET /?a=%zz HTTP/1.1\r\n\r\n", 400},
  };
  for (const auto& c : cases) {
    RequestReader reader(Small());
    ASSERT_EQ(FeedBothWays(c.text, reader), RequestReader::State::refused) << c.text;
    // FeedBothWays has compared only the states, so the status is checked here, on the reader that
    // got the text whole.
    EXPECT_EQ(reader.Refusal().status, c.status) << c.text;
    // A refused request may leave unread bytes behind, which must not be taken for the start of
    // another request.
    EXPECT_FALSE(reader.KeepAlive());
  }
}

}  // namespace
