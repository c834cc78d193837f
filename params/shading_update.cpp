/*
 * Walks the parameter table and, by each row's kind, moves the block's value into the settings
 * field that the row's member pointer names, narrowing one shared validity interval along the way.
 */
#include "params/shading_update.h"

#include "params/color_bridge.h"
#include "params/prismel_param_table.h"
#include "sdk/param_block.h"

namespace huewright {

void ReadShadingParams(IParamBlock2& block, TimeValue t, ShadingParams& settings, Interval& validity) {
  for (const ParamRow& row : kPrismelParams) {
    switch (row.kind) {
      case ParamKind::Color: {
        ::Color value = ToHostColor(settings.*row.colorField);
        block.GetValue(row.id, t, value, validity, 0);
        // Clamped before the conversion, so a stored channel of 1.5 reaches the record as 1.
        value.ClampMinMax();
        settings.*row.colorField = ToEngineColor(value);
        break;
      }
      case ParamKind::Bool: {
        // Starts from the field's present value, so a read that stores nothing leaves the setting
        // as it was.
        int value = settings.*row.intField;
        block.GetValue(row.id, t, value, validity, 0);
        settings.*row.intField = value;
        break;
      }
      case ParamKind::List:
        // Lists cannot be animated: read without an interval.
        settings.*row.intField = block.GetInt(row.id, t, 0);
        break;
      case ParamKind::Float:
        block.GetValue(row.id, t, settings.*row.floatField, validity, 0);
        break;
      case ParamKind::Map:
      case ParamKind::Output:
        // Sub-maps and the texture output are the map's references, not settings.
        break;
    }
  }
}

}  // namespace huewright
