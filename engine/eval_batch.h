#pragma once

#include <cstddef>

#include "engine/color.h"
#include "engine/prepared_grade.h"

// Many samples under one grade: each output is bit for bit what EvalChannels gives for its three inputs.

namespace huewright {

void EvalChannelsBatch(const AColor* background, const AColor* foreground, const AColor* foregroundB,
                       std::size_t count, const PreparedGrade& grade, AColor* out);

}  // namespace huewright
