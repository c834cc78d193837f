#pragma once
// What the image libraries say, brought to the tool's one-line errors: their own prints on stderr held back while
// they work, their messages cut to a first line.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>

// OpenImageIO's messages can run over many lines (one a failed write); the tool prints one.
inline std::string FirstLine(std::string text) {
  const auto newline = text.find('\n');
  if (newline != std::string::npos) text.resize(newline);
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '.')) text.pop_back();
  return text;
}

inline std::string QuotedPath(const std::string& path) { return "\"" + path + "\""; }

// Some image libraries print their own complaints on stderr; the tool reports failures in its one line instead,
// and a library's warnings reach it through the reader or writer of their picture. While any thread reads or
// writes a picture, stderr leads nowhere: the first QuietStderr turns it away, the last one brings it back, so
// threads reading the next frame and writing the last one do not undo each other. The tool's own lines meanwhile
// go out through ToolStderr.
class QuietStderr {
 public:
  QuietStderr() {
    const std::lock_guard<std::mutex> lock(State().mutex);
    if (State().depth++ > 0) return;
    std::fflush(stderr);
    State().saved = dup(STDERR_FILENO);
    const int sink = open("/dev/null", O_WRONLY);
    if (State().saved >= 0 && sink >= 0) dup2(sink, STDERR_FILENO);
    if (sink >= 0) close(sink);
  }
  ~QuietStderr() {
    const std::lock_guard<std::mutex> lock(State().mutex);
    if (--State().depth > 0) return;
    std::fflush(stderr);
    if (State().saved >= 0) {
      dup2(State().saved, STDERR_FILENO);
      close(State().saved);
      State().saved = -1;
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  friend void ToolStderr(const std::string& text);
  struct Shared {
    std::mutex mutex;
    int depth = 0;
    int saved = -1;  // the real stderr while it is turned away
  };
  static Shared& State() {
    static Shared shared;
    return shared;
  }
};

// The tool's own text for stderr (a progress line, a skipped frame), written whole to the real stderr even while
// a QuietStderr on another thread turns it away.
inline void ToolStderr(const std::string& text) {
  const std::lock_guard<std::mutex> lock(QuietStderr::State().mutex);
  std::fflush(stderr);
  const int descriptor = QuietStderr::State().depth > 0 ? QuietStderr::State().saved : STDERR_FILENO;
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t wrote = write(descriptor, text.data() + done, text.size() - done);
    if (wrote <= 0) return;
    done += static_cast<std::size_t>(wrote);
  }
}
