#pragma once
// A progress bar on stderr for long renders: drawn only on a terminal, and only once the work has run for a
// moment, so quick renders and pipelines see nothing of it.

#include <chrono>
#include <string>

class ProgressBar {
 public:
  // `enabled` false draws nothing (for instance when stderr is no terminal).
  ProgressBar(std::string label, bool enabled);
  ~ProgressBar();  // clears the bar's line if it was drawn
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // fraction 0..1 of the work done.
  void Show(double fraction);
  void Clear();

  // The bar's text for a fraction, `width` characters between the brackets.
  static std::string Text(const std::string& label, double fraction, int width);

  // True when stderr is a terminal.
  static bool StderrIsTerminal();

 private:
  std::string label_;
  bool enabled_;
  bool drawn_ = false;
  int lastPercent_ = -1;
  std::chrono::steady_clock::time_point start_;
};
