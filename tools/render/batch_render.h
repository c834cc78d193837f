#pragma once
// A render of many frames: the module loaded and the map set up once, then frame after frame read, shaded on all
// cores and written whole, under one progress line.

#include <string>

#include "sdk/max_types.h"
#include "tools/render/batch_plan.h"
#include "tools/render/render_options.h"
#include "tools/images/image_files.h"
#include "tools/render/render_views.h"

class ColorChoice;
class RunReport;

// What the render command has already worked out from its options.
struct BatchSetup {
  int width = 0, height = 0;  // 0: each frame's background's size (or the chart's)
  int threads = 1;
  OutputSettings output;
  RenderViewSettings view;
  const ColorChoice* color = nullptr;
};

BatchRequest BatchRequestOf(const RenderOptions& options);

// The report of a render of `frames` frames, naming the inputs as the command line gave them; `statusLines`: a
// line on stderr as each frame is done.
RunReport StartRenderReport(const RenderOptions& options, int frames, bool statusLines);

// --ticks-per-frame: empty is 0 (every frame at --time). Throws ToolError (usage).
TimeValue ParseTicksPerFrame(const std::string& text);

// Exit status 0, or when --keep-going skipped frames the most serious status among them; throws ToolError otherwise.
int RunBatchRender(const RenderOptions& options, const BatchSetup& setup);
