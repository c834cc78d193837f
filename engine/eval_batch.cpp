#include "engine/eval_batch.h"

#include "engine/eval_channels.h"

namespace huewright {

void EvalChannelsBatch(const AColor* background, const AColor* foreground, const AColor* foregroundB,
                       std::size_t count, const PreparedGrade& grade, AColor* out) {
  for (std::size_t i = 0; i < count; ++i) out[i] = EvalChannels(background[i], foreground[i], foregroundB[i], grade);
}

}  // namespace huewright
