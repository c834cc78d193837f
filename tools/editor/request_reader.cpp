/*
 * Turns a byte stream into requests with a state machine that can stop at any byte and resume.
 * Feed appends to buffer_ and Advance consumes it phase by phase: the head, then either a body of
 * known length or a cycle of chunk size, data and line end, closed by trailers. ParseHead fills
 * request_ and picks the phase that follows. The caller feeds until the state is complete, uses
 * the request, then calls Next, which may find another whole request already buffered, so the
 * state needs checking again before waiting for bytes. A refusal is final for the reader.
 */
#include "tools/editor/request_reader.h"

#include <algorithm>

#include "tools/common/value_text.h"

namespace {

// Bounds a chunk's size line together with any extension after ';'. Those bytes are added to
// neither the head's count nor the body's, so they need a limit of their own.
constexpr std::size_t kMaxChunkLineBytes = 256;

bool IsTokenChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar); }

std::string_view TrimmedValue(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Digits only, no sign or spaces inside; nullopt past `limit`.
std::optional<std::size_t> DecimalAtMost(std::string_view text, std::size_t limit, bool* tooLarge) {
  if (text.empty() || text.size() > 20) {
    *tooLarge = text.size() > 20 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    return std::nullopt;
  }
  std::size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
    // Testing after every digit keeps the product from overflowing: with a limit of 65536, value
    // cannot pass 65536 * 10 + 9 before the loop stops.
    if (value > limit) {
      *tooLarge = true;
      return std::nullopt;
    }
  }
  return value;
}

}  // namespace

// Clearing buffer_ invalidates any view from TakeLine, so callers return straight after this. Feed
// ignores further bytes once refused, and Next does nothing, so the refusal stays in place.
RequestReader::State RequestReader::Refuse(int status, std::string text) {
  refusal_ = TextResponse(status, std::move(text));
  buffer_.clear();
  keepAlive_ = false;
  return state_ = State::refused;
}

RequestReader::State RequestReader::Feed(std::string_view bytes) {
  if (state_ == State::refused) return state_;
  buffer_.append(bytes);
  // Bytes that arrive while a finished request is being handled are stored but not parsed; parsing
  // them would overwrite the request the caller is still reading.
  if (state_ == State::complete) return state_;
  return Advance();
}

void RequestReader::Next() {
  if (state_ != State::complete) return;
  state_ = State::needMore;
  phase_ = Phase::head;
  headBytes_ = 0;
  request_ = HttpRequest();
  // The connection is to close after this request, so whatever followed it is dropped instead of
  // being read as another request.
  if (!keepAlive_) {
    buffer_.clear();
    return;
  }
  Advance();
}

// The view points into buffer_ and the line is not removed: the caller erases it, line feed
// included, once it has finished with the view. The CR is optional, so a bare LF also ends a line.
std::optional<std::string_view> RequestReader::TakeLine() {
  const auto end = buffer_.find('\n');
  if (end == std::string::npos) return std::nullopt;
  std::string_view line(buffer_.data(), end);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool RequestReader::TakeBodyBytes() {
  // Taking no more than bodyLeft_ leaves what follows in place: with 5 bytes due and 8 buffered, 3
  // stay for the chunk's line end or the next request.
  const std::size_t take = std::min(bodyLeft_, buffer_.size());
  request_.body.append(buffer_, 0, take);
  buffer_.erase(0, take);
  bodyLeft_ -= take;
  return bodyLeft_ == 0;
}

// Each phase either returns, because it needs bytes, has finished or refuses, or it sets the next
// phase and goes round again. One call can therefore work through many chunks. Every path to
// complete leaves phase_ at head, which Started and InBody rely on.
RequestReader::State RequestReader::Advance() {
  while (true) {
    switch (phase_) {
      case Phase::head: {
        // Empty lines before a request line are allowed (a client's stray CRLF after a body).
        std::size_t blank = 0;
        while (blank < buffer_.size() && (buffer_[blank] == '\r' || buffer_[blank] == '\n')) ++blank;
        if (blank > 0) {
          buffer_.erase(0, blank);
          scanned_ = 0;
        }
        // The head ends at the first empty line; bytes beyond the limit are never kept waiting for it. The search
        // resumes where the last one stopped, so a head sent byte by byte costs no more than one sent whole.
        std::size_t end = std::string::npos, length = 0;
        for (std::size_t at = buffer_.find('\n', scanned_); at != std::string::npos; at = buffer_.find('\n', at + 1)) {
          // The head ends at LF LF or LF CR LF, so both line-end styles work, even mixed.
          if (at + 1 < buffer_.size() && buffer_[at + 1] == '\n') {
            end = at + 2;
            break;
          }
          if (at + 2 < buffer_.size() && buffer_[at + 1] == '\r' && buffer_[at + 2] == '\n') {
            end = at + 3;
            break;
          }
          if (at + 1 > limits_.maxHeadBytes) break;
        }
        if (end == std::string::npos) {
          if (buffer_.size() > limits_.maxHeadBytes) return Refuse(431, "request head too large");
          // Stepping back 3 bytes covers an end mark cut in two: if 20 bytes end in LF CR, the
          // search resumes at 17 and meets the LF at 18 again when the last LF arrives.
          scanned_ = buffer_.size() > 3 ? buffer_.size() - 3 : 0;
          return state_ = State::needMore;
        }
        length = end;
        if (length > limits_.maxHeadBytes) return Refuse(431, "request head too large");
        // A copy, because ParseHead keeps views into the head while the erase below shifts
        // buffer_.
        const std::string head = buffer_.substr(0, length);
        buffer_.erase(0, length);
        scanned_ = 0;
        headBytes_ = length;
        if (ParseHead(head) == State::refused) return state_;
        // ParseHead moves phase_ on when a body follows, so a phase still at head means the
        // request is whole.
        if (phase_ == Phase::head) return state_ = State::complete;  // no body
        break;
      }
      case Phase::body: {
        if (!TakeBodyBytes()) return state_ = State::needMore;
        phase_ = Phase::head;
        return state_ = State::complete;
      }
      case Phase::chunkSize: {
        const auto line = TakeLine();
        if (!line) {
          if (buffer_.size() > kMaxChunkLineBytes) return Refuse(400, "malformed chunk size");
          return state_ = State::needMore;
        }
        std::string_view size = line->substr(0, line->find(';'));
        size = TrimmedValue(size);
        // The line's length counts its CR, as the wait above does, so a line refused in pieces is refused whole.
        const std::size_t lineBytes = buffer_.find('\n');
        // Eight hex digits at most keep the value within 32 bits. For "1a;x" the size is "1a",
        // which is 26.
        if (lineBytes > kMaxChunkLineBytes || size.empty() || size.size() > 8) return Refuse(400, "malformed chunk size");
        std::size_t value = 0;
        for (char c : size) {
          const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
          if (digit < 0) return Refuse(400, "malformed chunk size");
          value = value * 16 + static_cast<std::size_t>(digit);
        }
        buffer_.erase(0, buffer_.find('\n') + 1);
        // The subtraction cannot wrap, since each earlier chunk passed this same test. With a
        // limit of 65536 and 65000 bytes held, a chunk of 536 fits and one of 537 is refused
        // before its data is read.
        if (value > limits_.maxBodyBytes - request_.body.size()) return Refuse(413, "request body too large");
        bodyLeft_ = value;
        phase_ = value == 0 ? Phase::trailers : Phase::chunkData;
        break;
      }
      case Phase::chunkData: {
        if (!TakeBodyBytes()) return state_ = State::needMore;
        phase_ = Phase::chunkEnd;
        break;
      }
      case Phase::chunkEnd: {
        // A wrong byte after the chunk's data is refused at once, without waiting for a line feed
        // that may not come.
        if (!buffer_.empty() && buffer_[0] != '\r' && buffer_[0] != '\n') return Refuse(400, "malformed chunk");
        const auto line = TakeLine();
        if (!line) {
          // A lone CR may still be followed by its LF; two bytes without an LF cannot be an empty
          // line.
          if (buffer_.size() > 1) return Refuse(400, "malformed chunk");
          return state_ = State::needMore;
        }
        if (!line->empty()) return Refuse(400, "malformed chunk");
        buffer_.erase(0, buffer_.find('\n') + 1);
        phase_ = Phase::chunkSize;
        break;
      }
      case Phase::trailers: {
        const auto line = TakeLine();
        if (!line) {
          if (headBytes_ + buffer_.size() > limits_.maxHeadBytes) return Refuse(431, "request head too large");
          return state_ = State::needMore;
        }
        const bool last = line->empty();
        const std::size_t taken = buffer_.find('\n') + 1;
        // Trailers add to the head's own length, so the two together share maxHeadBytes and
        // endless trailer lines run into the limit.
        headBytes_ += taken;
        if (headBytes_ > limits_.maxHeadBytes) return Refuse(431, "request head too large");
        buffer_.erase(0, taken);  // trailer fields are read and dropped
        if (last) {
          phase_ = Phase::head;
          return state_ = State::complete;
        }
        break;
      }
    }
  }
}

RequestReader::State RequestReader::ParseHead(std::string_view head) {
  std::vector<std::string_view> lines;
  while (!head.empty()) {
    const auto end = head.find('\n');
    std::string_view line = head.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    head = end == std::string_view::npos ? std::string_view() : head.substr(end + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty()) return Refuse(400, "empty request");

  // METHOD SP TARGET SP HTTP/1.x
  const std::string_view requestLine = lines.front();
  const auto first = requestLine.find(' ');
  const auto second = first == std::string_view::npos ? first : requestLine.find(' ', first + 1);
  // Exactly two spaces are accepted. When the first is missing, `second` is npos as well, so this
  // one test covers both cases.
  if (second == std::string_view::npos || requestLine.find(' ', second + 1) != std::string_view::npos) {
    return Refuse(400, "malformed request line");
  }
  const std::string_view method = requestLine.substr(0, first);
  const std::string_view target = requestLine.substr(first + 1, second - first - 1);
  const std::string_view version = requestLine.substr(second + 1);
  if (!IsToken(method) || target.empty() || target.front() != '/') return Refuse(400, "malformed request line");
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return Refuse(505, "only HTTP/1.0 and HTTP/1.1");
  for (char c : target) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return Refuse(400, "malformed request line");
  }
  request_.method = std::string(method);
  const auto question = target.find('?');
  // The path keeps its percent escapes, while query names and values are decoded. "/a?token=x&b"
  // gives path "/a", token "x" and b with an empty value.
  request_.path = std::string(target.substr(0, question));
  if (question != std::string_view::npos) {
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
      const auto amp = query.find('&');
      const std::string_view field = query.substr(0, amp);
      query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
      if (field.empty()) continue;
      const auto equals = field.find('=');
      const auto name = PercentDecode(field.substr(0, equals));
      const auto value = PercentDecode(equals == std::string_view::npos ? std::string_view() : field.substr(equals + 1));
      if (!name || !value) return Refuse(400, "malformed query");
      request_.query.emplace(*name, *value);
    }
  }

  if (lines.size() - 1 > limits_.maxHeaders) return Refuse(431, "too many header fields");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const auto colon = line.find(':');
    // A folded line (starting with a space) or a name with spaces is refused, so no two readers disagree on it.
    if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) return Refuse(400, "malformed header field");
    const std::string name = ToLower(std::string(line.substr(0, colon)));
    const std::string value(TrimmedValue(line.substr(colon + 1)));
    const bool single = name == "host" || name == "content-length" || name == "transfer-encoding" || name == "origin" ||
                        name == "cookie";
    // emplace keeps the first value when a name repeats. For the fields listed above a repeat is
    // refused, because they decide where the body ends or whether the gate lets the request in.
    if (!request_.headers.emplace(name, value).second && single) return Refuse(400, "repeated " + name + " header");
  }

  const bool http10 = version == "HTTP/1.0";
  const std::string connection = ToLower(request_.Header("connection"));
  // HTTP/1.1 stays open unless told "close"; HTTP/1.0 closes unless told "keep-alive".
  keepAlive_ = http10 ? connection.find("keep-alive") != std::string::npos : connection.find("close") == std::string::npos;

  const std::string encoding = ToLower(request_.Header("transfer-encoding"));
  const std::string length = request_.Header("content-length");
  if (!encoding.empty()) {
    // With both present, two readers could disagree on where the body ends and so on where the
    // next request starts.
    if (!length.empty()) return Refuse(400, "both Content-Length and Transfer-Encoding");
    if (encoding != "chunked") return Refuse(501, "only chunked transfer coding");
    phase_ = Phase::chunkSize;
    return state_;
  }
  if (!length.empty()) {
    bool tooLarge = false;
    const auto bytes = DecimalAtMost(length, limits_.maxBodyBytes, &tooLarge);
    if (tooLarge) return Refuse(413, "request body too large");
    if (!bytes) return Refuse(400, "malformed Content-Length");
    // A length of 0 leaves the phase at head, so the request completes without a body phase.
    if (*bytes > 0) {
      bodyLeft_ = *bytes;
      phase_ = Phase::body;
    }
  }
  return state_;
}
