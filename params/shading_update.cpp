#include "params/shading_update.h"

#include "params/color_bridge.h"
#include "params/prismel_param_ids.h"
#include "sdk/param_block.h"

namespace huewright {

namespace {

void ReadColor(IParamBlock2& block, ParamID id, TimeValue t, Color& field, Interval& validity) {
  ::Color value = ToHostColor(field);
  block.GetValue(id, t, value, validity, 0);
  value.ClampMinMax();
  field = ToEngineColor(value);
}

void ReadInt(IParamBlock2& block, ParamID id, TimeValue t, std::int32_t& field, Interval& validity) {
  int value = field;
  block.GetValue(id, t, value, validity, 0);
  field = value;
}

void ReadFloat(IParamBlock2& block, ParamID id, TimeValue t, float& field, Interval& validity) {
  block.GetValue(id, t, field, validity, 0);
}

}  // namespace

void ReadShadingParams(IParamBlock2& block, TimeValue t, ShadingParams& settings, Interval& validity) {
  ReadColor(block, kParamColor1, t, settings.color1, validity);
  ReadColor(block, kParamColor2, t, settings.color2, validity);
  ReadColor(block, kParamColor3, t, settings.color3, validity);
  ReadColor(block, kParamMasterTint, t, settings.masterTint, validity);
  ReadColor(block, kParamLowTint, t, settings.lowTint, validity);
  ReadColor(block, kParamMidTint, t, settings.midTint, validity);
  ReadColor(block, kParamHighlightTint, t, settings.highlightTint, validity);

  ReadInt(block, kParamMap1Enabled, t, settings.map1Enabled, validity);
  ReadInt(block, kParamMap2Enabled, t, settings.map2Enabled, validity);
  ReadInt(block, kParamMap3Enabled, t, settings.map3Enabled, validity);

  settings.redOperation = block.GetInt(kParamRedOperation, t, 0);
  settings.greenOperation = block.GetInt(kParamGreenOperation, t, 0);
  settings.blueOperation = block.GetInt(kParamBlueOperation, t, 0);
  settings.alphaOperation = block.GetInt(kParamAlphaOperation, t, 0);
  settings.globalOperation = block.GetInt(kParamGlobalOperation, t, 0);

  ReadFloat(block, kParamBlend, t, settings.blend, validity);
  ReadFloat(block, kParamHueOffsetMaster, t, settings.hueOffsetMaster, validity);
  ReadFloat(block, kParamSatMultMaster, t, settings.satMultMaster, validity);

  ReadInt(block, kParamRevertWorkMode, t, settings.revertWorkMode, validity);

  ReadFloat(block, kParamMasterTintValue, t, settings.masterTintValue, validity);
  ReadFloat(block, kParamMasterTintStrength, t, settings.masterTintStrength, validity);
  ReadFloat(block, kParamLowTintValue, t, settings.lowTintValue, validity);
  ReadFloat(block, kParamLowTintStrength, t, settings.lowTintStrength, validity);
  ReadFloat(block, kParamMidTintValue, t, settings.midTintValue, validity);
  ReadFloat(block, kParamMidTintStrength, t, settings.midTintStrength, validity);
  ReadFloat(block, kParamHighlightTintValue, t, settings.highlightTintValue, validity);
  ReadFloat(block, kParamHighlightTintStrength, t, settings.highlightTintStrength, validity);
  ReadFloat(block, kParamLowHueValue, t, settings.lowHueValue, validity);
  ReadFloat(block, kParamLowSatValue, t, settings.lowSatValue, validity);
  ReadFloat(block, kParamMidHueValue, t, settings.midHueValue, validity);
  ReadFloat(block, kParamMidSatValue, t, settings.midSatValue, validity);
  ReadFloat(block, kParamHighlightHueValue, t, settings.highlightHueValue, validity);
  ReadFloat(block, kParamHighlightSatValue, t, settings.highlightSatValue, validity);
  ReadFloat(block, kParamInputLow, t, settings.inputLow, validity);
  ReadFloat(block, kParamInputGamma, t, settings.inputGamma, validity);
  ReadFloat(block, kParamInputHigh, t, settings.inputHigh, validity);
  ReadFloat(block, kParamOutputLow, t, settings.outputLow, validity);
  ReadFloat(block, kParamOutputHigh, t, settings.outputHigh, validity);
  ReadFloat(block, kParamLowRangeExp, t, settings.lowRangeExp, validity);
  ReadFloat(block, kParamHighRangeExp, t, settings.highRangeExp, validity);
  ReadFloat(block, kParamLowRangeBaseline, t, settings.lowRangeBaseline, validity);
  ReadFloat(block, kParamHighRangeBaseline, t, settings.highRangeBaseline, validity);

  settings.redSource = block.GetInt(kParamRedSource, t, 0);
  settings.greenSource = block.GetInt(kParamGreenSource, t, 0);
  settings.blueSource = block.GetInt(kParamBlueSource, t, 0);
  settings.alphaSource = block.GetInt(kParamAlphaSource, t, 0);
}

}  // namespace huewright
