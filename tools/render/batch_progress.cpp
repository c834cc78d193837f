/*
 * Draws one status line on the terminal and redraws it in place. Show limits how often that
 * happens and Text builds the words; Clear wipes the line, and should run before other text goes
 * to the terminal. The time left assumes that the rest goes at the average pace so far.
 */
#include "tools/render/batch_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/images/image_library_text.h"
#include "tools/render/progress_bar.h"

namespace {

constexpr int kBarWidth = 30;
constexpr std::chrono::milliseconds kRedrawEvery{200};

std::string Clock(double seconds) {
  // Rounds before splitting, so 59.6 seconds becomes 1:00 and not 0:60.
  const long long whole = std::llround(std::max(seconds, 0.0));
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  }
  return text;
}

}  // namespace

BatchProgress::BatchProgress(int frames, bool enabled)
    : frames_(std::max(frames, 1)), enabled_(enabled), start_(std::chrono::steady_clock::now()) {}

BatchProgress::~BatchProgress() { Clear(); }

std::string BatchProgress::Text(int framesDone, int frames, double frameFraction, double secondsSoFar) {
  frames = std::max(frames, 1);
  const double done = std::clamp((framesDone + std::clamp(frameFraction, 0.0, 1.0)) / frames, 0.0, 1.0);
  std::string text = ProgressBar::Text("rendering", done, kBarWidth);
  text = text.substr(0, text.rfind(']') + 1);  // the bar without its percentage
  text += " " + std::to_string(framesDone) + "/" + std::to_string(frames) + " frames";
  // With 37.5 of 100 frames done in 30 s, 30 × 0.625 / 0.375 gives 50 s, shown as 0:50. The lower
  // bound also keeps the division from zero.
  if (done > 0.0 && done < 1.0) text += ", " + Clock(secondsSoFar * (1.0 - done) / done) + " left";
  return text;
}

void BatchProgress::Show(int framesDone, double frameFraction) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  // After Clear drawn_ is false, so the next call draws without waiting.
  if (drawn_ && now - lastDrawn_ < kRedrawEvery) return;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const std::string text = Text(framesDone, frames_, frameFraction, seconds);
  lastDrawn_ = now;
  if (drawn_ && text == last_) return;
  last_ = text;
  drawn_ = true;
  // Goes back to the first column and erases to the line's end, so a shorter text leaves nothing
  // of a longer one.
  ToolStderr("\r\033[K" + text);
}

void BatchProgress::Clear() {
  if (!drawn_) return;
  ToolStderr("\r\033[K");
  drawn_ = false;
}
