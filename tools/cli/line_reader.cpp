/*
 * Splits a descriptor's bytes into lines inside one fixed buffer, handing out views instead of
 * copies. The unread bytes lie between begin_ and end_: Next searches them for a newline and calls
 * Fill when there is none. Fill moves them to the front before reading, which is why an earlier
 * view stops being valid.
 */
#include "tools/cli/line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tools/common/tool_error.h"

namespace {

constexpr std::size_t kReadBlock = 1 << 20;

}  // namespace

// Next calls Fill with at most maxLineLength unread bytes, so more than kReadBlock stays free and
// read is never asked for zero bytes, which would look like the end of input.
LineReader::LineReader(int descriptor, std::size_t maxLineLength)
    : descriptor_(descriptor), maxLineLength_(maxLineLength), buffer_(kReadBlock + maxLineLength + 1) {}

bool LineReader::Fill() {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  for (;;) {
    const ssize_t got = read(descriptor_, buffer_.data() + end_, buffer_.size() - end_);
    if (got > 0) {
      end_ += static_cast<std::size_t>(got);
      return true;
    }
    if (got == 0) {
      endOfInput_ = true;
      return false;
    }
    // A signal interrupted the read before any data came, so it is tried again.
    if (errno == EINTR) continue;
    throw InputDamaged(std::string("cannot read standard input (") + std::strerror(errno) + ")", "check the input");
  }
}

void LineReader::TooLong() const {
  // lineNumber_ counts the lines already returned, so the failing one is the next.
  throw InputDamaged("line " + std::to_string(lineNumber_ + 1) + " of standard input is longer than " +
                    std::to_string(maxLineLength_) + " characters",
                "give one sample of 12 numbers a line");
}

bool LineReader::LineReady() const {
  return endOfInput_ || std::memchr(buffer_.data() + begin_, '\n', end_ - begin_) != nullptr;
}

bool LineReader::Next(std::string_view& line) {
  std::size_t scanned = 0;  // bytes after begin_ known to hold no '\n'
  for (;;) {
    const std::size_t searchFrom = begin_ + scanned;
    const void* newline = std::memchr(buffer_.data() + searchFrom, '\n', end_ - searchFrom);
    if (newline != nullptr) {
      const std::size_t stop = static_cast<std::size_t>(static_cast<const char*>(newline) - buffer_.data());
      if (stop - begin_ > maxLineLength_) TooLong();
      line = std::string_view(buffer_.data() + begin_, stop - begin_);
      begin_ = stop + 1;
      ++lineNumber_;
      return true;
    }
    // Counted from begin_, so it still holds after Fill moves the bytes, and a long line is not
    // searched again from its start.
    scanned = end_ - begin_;
    if (scanned > maxLineLength_) TooLong();
    if (endOfInput_ || !Fill()) {
      // Input "a\n" gives one line, not a second empty one.
      if (begin_ == end_) return false;
      // The last line had no '\n'.
      line = std::string_view(buffer_.data() + begin_, end_ - begin_);
      begin_ = end_;
      ++lineNumber_;
      return true;
    }
  }
}
