#include "params/prismel_param_table.h"

#include "params/prismel_param_ids.h"
#include "params/prismel_resource_ids.h"

namespace huewright {

namespace {

constexpr float kSpinnerScale = 0.01f;

ParamDef ColorSwatch(ParamID id, const char* name, int flags, int nameString, ::Color byDefault, int swatch,
                     PBAccessor* accessor) {
  ParamDef def{};
  def.id = id;
  def.internalName = name;
  def.type = TYPE_RGBA;
  def.flags = flags;
  def.localNameStringId = nameString;
  def.defaultColor = byDefault;
  def.controlType = TYPE_COLORSWATCH;
  def.controlIds = {swatch};
  def.accessor = accessor;
  return def;
}

ParamDef MapButton(ParamID id, const char* name, int nameString, int refNumber, int subTexmapNumber, int button) {
  ParamDef def{};
  def.id = id;
  def.internalName = name;
  def.type = TYPE_TEXMAP;
  def.flags = P_OWNERS_REF;
  def.localNameStringId = nameString;
  def.refNumber = refNumber;
  def.subTexmapNumber = subTexmapNumber;
  def.controlType = TYPE_TEXMAPBUTTON;
  def.controlIds = {button};
  return def;
}

ParamDef OwnersReference(ParamID id, const char* name, int nameString, int refNumber) {
  ParamDef def{};
  def.id = id;
  def.internalName = name;
  def.type = TYPE_REFTARG;
  def.flags = P_OWNERS_REF;
  def.localNameStringId = nameString;
  def.refNumber = refNumber;
  def.refSuperClassID = TEXOUTPUT_CLASS_ID;
  def.controlType = TYPE_NO_CONTROL;
  return def;
}

ParamDef CheckBox(ParamID id, const char* name, int nameString, int byDefault, int box) {
  ParamDef def{};
  def.id = id;
  def.internalName = name;
  def.type = TYPE_BOOL;
  def.flags = 0;
  def.localNameStringId = nameString;
  def.defaultInt = byDefault;
  def.controlType = TYPE_SINGLECHEKBOX;
  def.controlIds = {box};
  return def;
}

ParamDef IntList(ParamID id, const char* name, int nameString, int byDefault, const std::vector<int>& items,
                 int list, PBAccessor* accessor) {
  ParamDef def{};
  def.id = id;
  def.internalName = name;
  def.type = TYPE_INT;
  def.flags = 0;
  def.localNameStringId = nameString;
  def.defaultInt = byDefault;
  def.hasRange = true;
  def.rangeLowInt = 0;
  def.rangeHighInt = static_cast<int>(items.size()) - 1;
  def.controlType = TYPE_INTLISTBOX;
  def.controlIds = {list};
  def.listItemStringIds = items;
  def.accessor = accessor;
  return def;
}

ParamDef FloatSpinner(ParamID id, const char* name, int nameString, float byDefault, float low, float high,
                      int edit, int spinner, PBAccessor* accessor) {
  ParamDef def{};
  def.id = id;
  def.internalName = name;
  def.type = TYPE_FLOAT;
  def.flags = P_ANIMATABLE;
  def.localNameStringId = nameString;
  def.defaultFloat = byDefault;
  def.hasRange = true;
  def.rangeLowFloat = low;
  def.rangeHighFloat = high;
  def.controlType = TYPE_SPINNER;
  def.editType = EDITTYPE_FLOAT;
  def.controlIds = {edit, spinner};
  def.spinnerScale = kSpinnerScale;
  def.accessor = accessor;
  return def;
}

// Item lists: index = stored value.
const std::vector<int>& OperationItems() {
  static const std::vector<int> items{kStrOpPassThrough, kStrOpRed,     kStrOpGreen,    kStrOpBlue,
                                      kStrOpAlpha,       kStrOpBlack,   kStrOpWhite,    kStrOpMidGrey,
                                      kStrOpHue,         kStrOpLuminance, kStrOpValue, kStrOpSaturation};
  return items;
}

const std::vector<int>& GlobalOperationItems() {
  static const std::vector<int> items{kStrGlobalCopy,     kStrGlobalScreen,     kStrGlobalAdd,
                                      kStrGlobalMultiply, kStrGlobalSubtract,   kStrGlobalInvertCopy,
                                      kStrGlobalDivide,   kStrGlobalHlsMode,    kStrGlobalHsvMode};
  return items;
}

const std::vector<int>& SourceItems() {
  static const std::vector<int> items{kStrSourceBackground, kStrSourceForeground, kStrSourceForegroundB};
  return items;
}

}  // namespace

std::vector<ParamDef> PrismelParamDefs(PBAccessor* accessor) {
  PBAccessor* const none = nullptr;
  PBAccessor* const vcol = accessor;
  const ::Color black(0.0f, 0.0f, 0.0f);
  const ::Color grey(0.5f, 0.5f, 0.5f);
  const std::vector<int>& operations = OperationItems();
  const std::vector<int>& globals = GlobalOperationItems();
  const std::vector<int>& sources = SourceItems();

  return {
      ColorSwatch(kParamColor1, "color1", P_ANIMATABLE, kStrColor1, black, kSwatchColor1, none),
      ColorSwatch(kParamColor2, "color2", P_ANIMATABLE, kStrColor2, grey, kSwatchColor2, none),
      ColorSwatch(kParamColor3, "color3", P_ANIMATABLE, kStrColor3, grey, kSwatchColor3, none),
      MapButton(kParamMap1, "map1", kStrMap1, SubMapRef(0), 0, kButtonMap1),
      MapButton(kParamMap2, "map2", kStrMap2, SubMapRef(1), 1, kButtonMap2),
      MapButton(kParamMap3, "map3", kStrMap3, SubMapRef(2), 2, kButtonMap3),
      CheckBox(kParamMap1Enabled, "map1Enabled", kStrMap1Enable, 1, kCheckMap1Enabled),
      CheckBox(kParamMap2Enabled, "map2Enabled", kStrMap2Enable, 1, kCheckMap2Enabled),
      CheckBox(kParamMap3Enabled, "map3Enabled", kStrMap3Enable, 1, kCheckMap3Enabled),
      IntList(kParamRedOperation, "redOperation", kStrRedOperation, 1, operations, kListRedOperation, vcol),
      IntList(kParamGreenOperation, "greenOperation", kStrGreenOperation, 2, operations, kListGreenOperation, vcol),
      IntList(kParamBlueOperation, "blueOperation", kStrBlueOperation, 3, operations, kListBlueOperation, vcol),
      IntList(kParamAlphaOperation, "alphaOperation", kStrAlphaOperation, 0, operations, kListAlphaOperation, vcol),
      IntList(kParamGlobalOperation, "globalOperation", kStrGlobalOperation, 0, globals, kListGlobalOperation,
              vcol),
      FloatSpinner(kParamBlend, "blend", kStrBlend, 1.0f, 0.0f, 1.0f, kEditBlend, kSpinBlend, none),
      CheckBox(kParamRevertWorkMode, "revertWorkMode", kStrRevertWorkMode, 1, kCheckRevertWorkMode),
      OwnersReference(kParamOutput, "output", kStrOutput, kTextureOutputRef),
      IntList(kParamRedSource, "redSource", kStrRedSource, 0, sources, kListRedSource, vcol),
      IntList(kParamGreenSource, "greenSource", kStrGreenSource, 0, sources, kListGreenSource, vcol),
      IntList(kParamBlueSource, "blueSource", kStrBlueSource, 0, sources, kListBlueSource, vcol),
      IntList(kParamAlphaSource, "alphaSource", kStrAlphaSource, 0, sources, kListAlphaSource, vcol),
      FloatSpinner(kParamHueOffsetMaster, "hueOffsetMaster", kStrHueOffsetMaster, 0.0f, -1.0f, 1.0f,
                   kEditHueOffsetMaster, kSpinHueOffsetMaster, none),
      FloatSpinner(kParamSatMultMaster, "satMultMaster", kStrSatMultMaster, 1.0f, 0.0f, 100.0f, kEditSatMultMaster,
                   kSpinSatMultMaster, none),
      ColorSwatch(kParamMasterTint, "masterTint", 0, kStrMasterTint, black, kSwatchMasterTint, vcol),
      FloatSpinner(kParamMasterTintValue, "masterTintValue", kStrMasterTintValue, 0.0f, 0.0f, 1.0f,
                   kEditMasterTintValue, kSpinMasterTintValue, vcol),
      FloatSpinner(kParamMasterTintStrength, "masterTintStrength", kStrMasterTintStrength, 0.0f, 0.0f, 1.0f,
                   kEditMasterTintStrength, kSpinMasterTintStrength, vcol),
      ColorSwatch(kParamLowTint, "lowTint", 0, kStrLowTint, black, kSwatchLowTint, vcol),
      FloatSpinner(kParamLowTintValue, "lowTintValue", kStrLowTintValue, 0.0f, 0.0f, 1.0f, kEditLowTintValue,
                   kSpinLowTintValue, vcol),
      FloatSpinner(kParamLowTintStrength, "lowTintStrength", kStrLowTintStrength, 0.0f, 0.0f, 1.0f,
                   kEditLowTintStrength, kSpinLowTintStrength, vcol),
      FloatSpinner(kParamLowHueValue, "lowHueValue", kStrLowHueValue, 0.0f, -1.0f, 1.0f, kEditLowHueValue,
                   kSpinLowHueValue, vcol),
      FloatSpinner(kParamLowSatValue, "lowSatValue", kStrLowSatValue, 1.0f, 0.0f, 100.0f, kEditLowSatValue,
                   kSpinLowSatValue, vcol),
      ColorSwatch(kParamMidTint, "midTint", 0, kStrMidTint, black, kSwatchMidTint, vcol),
      FloatSpinner(kParamMidTintValue, "midTintValue", kStrMidTintValue, 0.0f, 0.0f, 1.0f, kEditMidTintValue,
                   kSpinMidTintValue, vcol),
      FloatSpinner(kParamMidTintStrength, "midTintStrength", kStrMidTintStrength, 0.0f, 0.0f, 1.0f,
                   kEditMidTintStrength, kSpinMidTintStrength, vcol),
      FloatSpinner(kParamMidHueValue, "midHueValue", kStrMidHueValue, 0.0f, -1.0f, 1.0f, kEditMidHueValue,
                   kSpinMidHueValue, vcol),
      FloatSpinner(kParamMidSatValue, "midSatValue", kStrMidSatValue, 1.0f, 0.0f, 100.0f, kEditMidSatValue,
                   kSpinMidSatValue, vcol),
      ColorSwatch(kParamHighlightTint, "highlightTint", 0, kStrHighlightTint, black, kSwatchHighlightTint, vcol),
      FloatSpinner(kParamHighlightTintValue, "highlightTintValue", kStrHighlightTintValue, 0.0f, 0.0f, 1.0f,
                   kEditHighlightTintValue, kSpinHighlightTintValue, vcol),
      FloatSpinner(kParamHighlightTintStrength, "highlightTintStrength", kStrHighlightTintStrength, 0.0f, 0.0f,
                   1.0f, kEditHighlightTintStrength, kSpinHighlightTintStrength, vcol),
      FloatSpinner(kParamHighlightHueValue, "highlightHueValue", kStrHighlightHueValue, 0.0f, -1.0f, 1.0f,
                   kEditHighlightHueValue, kSpinHighlightHueValue, vcol),
      FloatSpinner(kParamHighlightSatValue, "highlightSatValue", kStrHighlightSatValue, 1.0f, 0.0f, 100.0f,
                   kEditHighlightSatValue, kSpinHighlightSatValue, vcol),
      FloatSpinner(kParamInputLow, "inputLow", kStrInputLow, 0.0f, 0.0f, 1.0f, kEditInputLow, kSpinInputLow, vcol),
      FloatSpinner(kParamInputGamma, "inputGamma", kStrInputGamma, 1.0f, 0.01f, 32.0f, kEditInputGamma,
                   kSpinInputGamma, vcol),
      FloatSpinner(kParamInputHigh, "inputHigh", kStrInputHigh, 1.0f, 0.0f, 1.0f, kEditInputHigh, kSpinInputHigh,
                   vcol),
      FloatSpinner(kParamOutputLow, "outputLow", kStrOutputLow, 0.0f, 0.0f, 1.0f, kEditOutputLow, kSpinOutputLow,
                   vcol),
      FloatSpinner(kParamOutputHigh, "outputHigh", kStrOutputHigh, 1.0f, 0.0f, 1.0f, kEditOutputHigh,
                   kSpinOutputHigh, vcol),
      FloatSpinner(kParamLowRangeExp, "lowRangeExp", kStrLowRangeExp, 1.0f, 0.01f, 10.0f, kEditLowRangeExp,
                   kSpinLowRangeExp, vcol),
      FloatSpinner(kParamHighRangeExp, "highRangeExp", kStrHighRangeExp, 1.0f, 0.01f, 10.0f, kEditHighRangeExp,
                   kSpinHighRangeExp, vcol),
      FloatSpinner(kParamLowRangeBaseline, "lowRangeBaseline", kStrLowRangeBaseline, 0.5f, 0.01f, 0.99f,
                   kEditLowRangeBaseline, kSpinLowRangeBaseline, vcol),
      FloatSpinner(kParamHighRangeBaseline, "highRangeBaseline", kStrHighRangeBaseline, 0.5f, 0.01f, 0.99f,
                   kEditHighRangeBaseline, kSpinHighRangeBaseline, vcol),
  };
}

}  // namespace huewright
