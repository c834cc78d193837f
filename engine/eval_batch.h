#pragma once

#include <cstddef>

#include "engine/batch_kernels.h"
#include "engine/color.h"
#include "engine/prepared_grade.h"

// Many samples under one grade: each output is bit for bit what EvalChannels gives for its three inputs.

namespace huewright {

void EvalChannelsBatch(const AColor* background, const AColor* foreground, const AColor* foregroundB,
                       std::size_t count, const PreparedGrade& grade, AColor* out);

// The same on a given kernel, count of any size.
void EvalChannelsBatch(const BatchKernel& kernel, const AColor* background, const AColor* foreground,
                       const AColor* foregroundB, std::size_t count, const PreparedGrade& grade, AColor* out);

}  // namespace huewright
