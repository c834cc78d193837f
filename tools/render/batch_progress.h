#pragma once
// One progress line for a whole batch on a terminal: the bar, the frames done and the time left.

#include <chrono>
#include <string>

class BatchProgress {
 public:
  BatchProgress(int frames, bool enabled);
  ~BatchProgress();  // clears the line if it was drawn
  BatchProgress(const BatchProgress&) = delete;
  BatchProgress& operator=(const BatchProgress&) = delete;

  // `framesDone` whole frames and `frameFraction` of the next one.
  void Show(int framesDone, double frameFraction);
  void Clear();

  // "rendering [####....] 37/100 frames, 1:05 left"; the time left is left out while nothing is done.
  static std::string Text(int framesDone, int frames, double frameFraction, double secondsSoFar);

 private:
  int frames_;
  bool enabled_;
  bool drawn_ = false;
  std::string last_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDrawn_;
};
