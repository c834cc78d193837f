#pragma once
// Keeps the channel and global operation indices inside their lists, on every read and write of the block.

#include "sdk/param_block.h"

namespace huewright {

// Clamps the integer of `value` into the list of parameter `id` when its row asks for it (the channel operations
// 0..11 and the global operation 0..8). Any other parameter's value is left alone, so the float and colour
// parameters that share the accessor are never looked at as integers.
void ClampOperationIndex(PB2Value& value, ParamID id);

}  // namespace huewright

class VColPBAccessor : public PBAccessor {
 public:
  void Get(PB2Value& value, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t, Interval& valid) override;
  void Set(PB2Value& value, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) override;
  // The one instance is a static object of the module.
  void DeleteThis() override {}
};
