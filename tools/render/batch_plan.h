#pragma once
// What a batch render does, frame by frame, worked out from the command line before any picture is read: which
// files are each frame's inputs and where its output goes.

#include <string>
#include <vector>

struct BatchRequest {
  std::vector<std::string> backgrounds;  // files, folders, frame patterns or wildcards ('in/*.png')
  std::string foreground, foregroundB;   // a file, or a frame pattern
  std::string framesText;                // --frames; empty: every frame that exists
  std::string output;                    // a frame pattern, or a folder (existing, or ending in '/')
};

struct BatchFrame {
  int number = 0;  // the frame number: from --frames, the background's name, or its place in the list
  std::string background, foreground, foregroundB;  // empty: none
  std::string output;
};

// True when the command line asks for more than one picture's worth of work: several backgrounds, a folder, a
// wildcard or frame pattern, --frames, or an output pattern or folder.
bool IsBatchRequest(const BatchRequest& request);

// Throws ToolError (usage) for requests that cannot be planned: no frames, an output that is one file for several
// frames, two frames writing one file, an output that is also an input.
std::vector<BatchFrame> PlanBatch(const BatchRequest& request);

// True for a path naming an existing folder or ending in '/'.
bool IsFolderPath(const std::string& path);
