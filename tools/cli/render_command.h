#pragma once
// The render command, run from its options as given.

#include "tools/render/render_options.h"

// Returns the exit status or throws ToolError.
int RunRender(const RenderOptions& options);
