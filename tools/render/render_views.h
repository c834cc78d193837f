#pragma once
// What `render --view` shows instead of the graded picture: the map's range weights in false colour, the
// ungraded and graded picture side by side, or their difference.

#include <memory>
#include <string>

#include "tools/session/plugin_session.h"

class Texmap;

struct RenderViewOptions {
  std::string viewText;             // --view: graded (default), ranges, split, difference
  std::string splitText;            // --split: where the split view's line lies, 0 to 1 across the picture
  std::string differenceScaleText;  // --difference-scale: the difference view's gain
};

enum class RenderView { graded, ranges, split, difference };

struct RenderViewSettings {
  RenderView view = RenderView::graded;
  float split = 0.5f;
  float differenceScale = 4.0f;
};

// Throws ToolError (usage) for unknown views, values out of range, and options of another view.
RenderViewSettings ParseRenderView(const RenderViewOptions& options);

// A map whose colour at each shading point is the view of `map` there; null for the graded picture. `map` must
// outlive it and be updated before it shades. Throws ToolError (failure) when the ranges view meets a map that
// offers no range weights.
std::unique_ptr<Texmap, HostObjectDeleter> MakeRenderView(Texmap& map, const RenderViewSettings& settings);
