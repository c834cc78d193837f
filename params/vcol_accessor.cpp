#include "params/vcol_accessor.h"

#include "params/prismel_param_ids.h"

namespace huewright {

namespace {

int ClampIndex(int index, int last) {
  if (index < 0) return 0;
  if (index >= last) return last;
  return index;
}

}  // namespace

void ClampOperationIndex(PB2Value& value, ParamID id) {
  switch (id) {
    case kParamRedOperation:
    case kParamGreenOperation:
    case kParamBlueOperation:
    case kParamAlphaOperation:
      value.i = ClampIndex(value.i, 11);
      break;
    case kParamGlobalOperation:
      value.i = ClampIndex(value.i, 8);
      break;
    default:
      break;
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
