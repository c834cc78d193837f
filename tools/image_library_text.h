#pragma once
// What the image libraries say, brought to the tool's one-line errors: their own prints on stderr held back while
// they work, their messages cut to a first line.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

// OpenImageIO's messages can run over many lines (one a failed write); the tool prints one.
inline std::string FirstLine(std::string text) {
  const auto newline = text.find('\n');
  if (newline != std::string::npos) text.resize(newline);
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '.')) text.pop_back();
  return text;
}

inline std::string QuotedPath(const std::string& path) { return "\"" + path + "\""; }

// Some image libraries print their own complaints on stderr; the tool reports failures in its one line instead.
// Only the main thread reads and writes pictures, while no other thread prints.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int sink = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && sink >= 0) dup2(sink, STDERR_FILENO);
    if (sink >= 0) close(sink);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};
