/*
 * Redraws one line on stderr in place as a caller reports its progress. A drawn flag and the last
 * percentage shown decide whether a report writes anything at all. Wiping the line resets the
 * flag, so a later report draws the bar afresh.
 */
#include "tools/render/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "tools/images/image_library_text.h"

namespace {

// Renders shorter than this finish before the bar would be worth reading.
constexpr std::chrono::milliseconds kQuietStart{400};
constexpr int kBarWidth = 40;

}  // namespace

ProgressBar::ProgressBar(std::string label, bool enabled)
    : label_(std::move(label)), enabled_(enabled), start_(std::chrono::steady_clock::now()) {}

ProgressBar::~ProgressBar() { Clear(); }

bool ProgressBar::StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::string ProgressBar::Text(const std::string& label, double fraction, int width) {
  fraction = std::clamp(fraction, 0.0, 1.0);
  // Truncated, not rounded: at 0.999 and width 40 this gives 39 marks and 99%, so work just short
  // of its end does not show as finished.
  const int filled = static_cast<int>(fraction * width);
  const int percent = static_cast<int>(fraction * 100.0);
  std::string text = label + " [";
  text.append(static_cast<std::size_t>(filled), '#');
  text.append(static_cast<std::size_t>(width - filled), '.');
  text += "] " + std::to_string(percent) + "%";
  return text;
}

void ProgressBar::Show(double fraction) {
  if (!enabled_) return;
  if (!drawn_ && std::chrono::steady_clock::now() - start_ < kQuietStart) return;
  const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100.0);
  if (drawn_ && percent == lastPercent_) return;
  lastPercent_ = percent;
  drawn_ = true;
  ToolStderr("\r" + Text(label_, fraction, kBarWidth));
}

void ProgressBar::Clear() {
  if (!drawn_) return;
  ToolStderr("\r\033[K");
  drawn_ = false;
}
