#pragma once
// Lines from a file descriptor, read in large blocks (standard input of eval can be millions of lines).

#include <string_view>
#include <vector>

class LineReader {
 public:
  // Lines longer than maxLineLength are an error (ToolError, failure), so a stray binary file cannot exhaust memory.
  explicit LineReader(int descriptor, std::size_t maxLineLength = 1 << 16);

  // The next line without its '\n'; false at the end of the input. The view lasts until the next call.
  // Throws ToolError (failure) on a read error or an overlong line.
  bool Next(std::string_view& line);
  long long LineNumber() const { return lineNumber_; }
  // Whether Next can return a line without waiting for more input (a whole line is buffered, or the input ended).
  bool LineReady() const;

 private:
  bool Fill();
  [[noreturn]] void TooLong() const;

  int descriptor_;
  std::size_t maxLineLength_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool endOfInput_ = false;
  long long lineNumber_ = 0;
};
