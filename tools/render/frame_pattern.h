#pragma once
// Frame-numbered file names and frame lists, as compositing tools write them: shot.####.exr (one digit a '#'; a
// lone '#' is four digits), shot.@@@@.exr (one digit an '@'), shot.%04d.exr (printf), with --frames 1001-1100,
// steps 1001-1100x2 and lists 1,5,10-20.

#include <optional>
#include <string>
#include <vector>

struct FramePattern {
  std::string before;  // the path up to the placeholder
  std::string after;   // the path after it
  int digits = 1;      // zero-padded to this many digits; longer numbers are written whole
};

// The pattern in the path's file name, or nothing when it has no placeholder. Throws ToolError (usage) for a name
// with two placeholders or a printf conversion other than %d / %0Nd.
std::optional<FramePattern> FindFramePattern(const std::string& path);

std::string FramePath(const FramePattern& pattern, int frame);

// Frames are 0 to this; a list holds at most kMaxFrames of them.
constexpr int kMaxFrameNumber = 99999999;
constexpr std::size_t kMaxFrames = 1000000;

// "1001-1100", "1001-1100x2", "1,5,10-20x5", in the order given. Throws ToolError (usage) naming the bad part.
std::vector<int> ParseFrameList(const std::string& text);

// The frames whose files exist, in increasing order: a name matches when its number has exactly the pattern's
// digits, or more digits without a leading zero.
std::vector<int> ExistingFrames(const FramePattern& pattern);

// The frames a sequence on disk spans: from its first frame to its last in the step its numbers share (1001,
// 1003, 1007 step by 2), the frames missing on disk among them, so that a gap is a frame that cannot be read rather
// than one left out unseen. Throws ToolError (usage) when that is more than kMaxFrames frames.
std::vector<int> FramesAcrossGaps(const std::vector<int>& existing, const std::string& patternText);

// "3, 5, 1020-1022" for frames in increasing order: runs of consecutive frames as ranges, at most `longest` parts
// then "...".
std::string FrameNumbersText(const std::vector<int>& frames, std::size_t longest = 20);
