/*
 * Limits list indices as they pass through the block: both accessor hooks hand the value to
 * ClampOperationIndex, which finds the parameter's row and changes the value only for rows marked
 * ClampsToList.
 */
#include "params/vcol_accessor.h"

#include "params/prismel_param_table.h"

namespace huewright {

void ClampOperationIndex(PB2Value& value, ParamID id) {
  const ParamRow* row = RowWithId(id);
  if (row == nullptr || row->accessor != AccessorUse::ClampsToList) return;
  // With 12 items last is 11, so 15 becomes 11 and -3 becomes 0.
  const int last = static_cast<int>(row->items.size()) - 1;
  if (value.i < 0) {
    value.i = 0;
  } else if (value.i >= last) {
    value.i = last;
  }
}

}  // namespace huewright

void VColPBAccessor::Get(PB2Value& value, ReferenceMaker* /*owner*/, ParamID id, int /*tabIndex*/, TimeValue /*t*/,
                         Interval& /*valid*/) {
  huewright::ClampOperationIndex(value, id);
}

void VColPBAccessor::Set(PB2Value& value, ReferenceMaker* /*owner*/, ParamID id, int /*tabIndex*/, TimeValue /*t*/) {
  huewright::ClampOperationIndex(value, id);
}
