#pragma once
// An HTTP/1.1 request read from bytes as they arrive, with every limit applied while reading: the head (request
// line and headers) and the body are bounded in bytes, and a chunked body is counted as it streams, so nothing
// larger than the limits is ever held, whoever sends it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tools/editor/http_message.h"

struct ReaderLimits {
  std::size_t maxHeadBytes = 10 * 1024;  // the request line, the headers and a chunked body's trailers
  std::size_t maxHeaders = 64;
  std::size_t maxBodyBytes = 64 * 1024;
};

class RequestReader {
 public:
  enum class State { needMore, complete, refused };

  explicit RequestReader(ReaderLimits limits) : limits_(limits) {}

  // Takes more bytes of the connection. Bytes past a complete request are kept for the next one.
  State Feed(std::string_view bytes);
  State Current() const { return state_; }
  // Once complete: the request. Then Next() starts on the bytes that followed it.
  const HttpRequest& Request() const { return request_; }
  bool KeepAlive() const { return keepAlive_; }
  void Next();
  // Once refused: the answer to send before closing the connection.
  const HttpResponse& Refusal() const { return refusal_; }

  // True when some byte of the current request has arrived (an idle keep-alive connection has none).
  bool Started() const { return !buffer_.empty() || phase_ != Phase::head; }
  bool InBody() const { return phase_ != Phase::head; }

 private:
  enum class Phase { head, body, chunkSize, chunkData, chunkEnd, trailers };
  State Refuse(int status, std::string text);
  State Advance();
  State ParseHead(std::string_view head);
  std::optional<std::string_view> TakeLine();
  // Moves what has come of the body (or the chunk) into the request; true once all of it is there.
  bool TakeBodyBytes();

  ReaderLimits limits_;
  State state_ = State::needMore;
  Phase phase_ = Phase::head;
  std::string buffer_;  // bytes not yet consumed
  std::size_t scanned_ = 0;  // of the head in buffer_, where the search for its end resumes
  std::size_t headBytes_ = 0;
  std::size_t bodyLeft_ = 0;  // of a Content-Length body or of the current chunk
  bool keepAlive_ = true;
  HttpRequest request_;
  HttpResponse refusal_;
};
