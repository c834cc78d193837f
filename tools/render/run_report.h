#pragma once
// What a render or LUT run tells a script or a render farm: one plain status line a frame on stderr when that is
// no terminal (a log has no use for a progress bar), and with --json one JSON object on stdout at the end, with
// the inputs, the outputs, each frame done or failed (with its reason and exit status) and the times.

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tools/common/tool_error.h"

class RunReport {
 public:
  // `statusLines`: print a line for each frame as it ends; `json`: print the JSON object at Finish.
  RunReport(std::string command, int frames, bool statusLines, bool json);

  void AddInput(const std::string& role, const std::string& path);
  void FrameDone(int number, const std::string& output, double seconds);
  // `staleOutput`: the frame's output file left from an earlier run, or empty.
  void FrameFailed(int number, const std::string& output, const ToolError& error, const std::string& staleOutput = "");
  void SetThreads(int threads) { threads_ = threads; }
  // A number of the run's own under "figures" ("latticePoints", ...).
  void AddFigure(const std::string& name, double value) { figures_.emplace_back(name, value); }
  // A word or name of the run's own under "details" ("shaper", ...).
  void AddDetail(const std::string& name, const std::string& value) { details_.emplace_back(name, value); }

  // Prints the JSON object (with --json), once: `status` is the run's exit status, `error` its message if it stopped.
  void Finish(ExitStatus status, const std::string& error = "");
  bool Finished() const { return finished_; }

  // The JSON object, as Finish prints it.
  std::string Json(ExitStatus status, const std::string& error) const;

 private:
  struct Frame {
    int number = 0;
    std::string output;
    double seconds = 0.0;
    bool done = false;
    int status = 0;
    std::string reason, staleOutput;
  };
  std::string command_;
  int plannedFrames_;
  bool statusLines_, json_;
  bool finished_ = false;
  int threads_ = 0;
  std::vector<std::pair<std::string, std::string>> inputs_;
  std::vector<std::pair<std::string, double>> figures_;
  std::vector<std::pair<std::string, std::string>> details_;
  std::vector<Frame> frames_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
