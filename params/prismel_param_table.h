#pragma once
// The map's 50 parameters, one row each, in the order the block holds them: the one place that says what each
// parameter is (ID, internal name, kind, default, range, controls, accessor) and which field of the settings
// record it fills. The block description, the update, the record's initial values, the starting colours, the
// accessor's limits and the tint coupling's controls are all derived from these rows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/shading_params.h"
#include "params/prismel_param_ids.h"
#include "resources/huewright_resource_ids.h"
#include "sdk/param_block.h"

namespace huewright {

inline constexpr const char* kPrismelBlockInternalName = "parameters";
inline constexpr int kPrismelBlockFlags = P_AUTO_CONSTRUCT | P_AUTO_UI;

enum class ParamKind {
  Color,  // a colour swatch; animatable or not
  Map,     // a sub-map slot, held by the map as its own reference
  Bool,    // a check box
  List,    // a drop-down list; the stored value is the item's index
  Float,   // a float spinner, always animatable
  Output,  // the map's texture output, held by the map as its own reference; no control
};

enum class AccessorUse {
  None,
  Attached,      // the accessor sees every read and write and leaves the value alone
  ClampsToList,  // ... and keeps the index inside the row's list
};

struct ParamRow {
  ParamID id = 0;
  const char* internalName = "";
  ParamKind kind = ParamKind::Float;
  bool animatable = false;
  int nameString = 0;
  AccessorUse accessor = AccessorUse::None;
  // The control of the panel: a swatch, map button, check box or list in the first place; a spinner's edit field,
  // then the spinner. 0 where there is none.
  std::array<int, 2> controls{};
  // The block's default, in the member of the row's kind (bools and lists in defaultInt).
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  Color defaultColor{};
  // A colour's starting value, which the map writes over the default whenever it is built or reset.
  Color startingColor{};
  float low = 0.0f, high = 0.0f;
  std::span<const int> items{};
  // The map's reference number and sub-map slot of a map or output row.
  int refNumber = -1;
  int subMapSlot = -1;
  // Where the update puts the value, by kind: colours, bools and lists, floats. Map and output rows have none.
  Color ShadingParams::*colorField = nullptr;
  std::int32_t ShadingParams::*intField = nullptr;
  float ShadingParams::*floatField = nullptr;
};

// Item lists, as string IDs: index = stored value.
inline constexpr int kOperationItems[] = {IDS_OP_PASS_THROUGH, IDS_OP_RED,     IDS_OP_GREEN,     IDS_OP_BLUE,
                                         IDS_OP_ALPHA,        IDS_OP_BLACK,   IDS_OP_WHITE,     IDS_OP_MID_GREY,
                                         IDS_OP_HUE,          IDS_OP_LUMINANCE, IDS_OP_VALUE,   IDS_OP_SATURATION};
inline constexpr int kGlobalOperationItems[] = {
    IDS_GLOBAL_COPY,        IDS_GLOBAL_SCREEN, IDS_GLOBAL_ADD,      IDS_GLOBAL_MULTIPLY, IDS_GLOBAL_SUBTRACT,
    IDS_GLOBAL_INVERT_COPY, IDS_GLOBAL_DIVIDE, IDS_GLOBAL_HLS_MODE, IDS_GLOBAL_HSV_MODE};
inline constexpr int kSourceItems[] = {IDS_SOURCE_BACKGROUND, IDS_SOURCE_FOREGROUND, IDS_SOURCE_FOREGROUND_B};

namespace param_rows {

inline constexpr Color kBlack{0.0f, 0.0f, 0.0f};
inline constexpr Color kGrey{0.5f, 0.5f, 0.5f};
inline constexpr Color kWhite{1.0f, 1.0f, 1.0f};
inline constexpr AccessorUse kNone = AccessorUse::None;
inline constexpr AccessorUse kSeen = AccessorUse::Attached;
inline constexpr AccessorUse kClamped = AccessorUse::ClampsToList;

// What every row has.
constexpr ParamRow Row(ParamID id, const char* name, ParamKind kind, int nameString, AccessorUse accessor) {
  ParamRow row;
  row.id = id;
  row.internalName = name;
  row.kind = kind;
  row.nameString = nameString;
  row.accessor = accessor;
  return row;
}

constexpr ParamRow ColorRow(ParamID id, const char* name, Color ShadingParams::*field, bool animatable,
                             int nameString, Color byDefault, Color starting, int swatch, AccessorUse accessor) {
  ParamRow row = Row(id, name, ParamKind::Color, nameString, accessor);
  row.animatable = animatable;
  row.controls = {swatch, 0};
  row.defaultColor = byDefault;
  row.startingColor = starting;
  row.colorField = field;
  return row;
}

constexpr ParamRow MapRow(ParamID id, const char* name, int nameString, int slot, int button) {
  ParamRow row = Row(id, name, ParamKind::Map, nameString, kNone);
  row.controls = {button, 0};
  row.refNumber = SubMapRef(slot);
  row.subMapSlot = slot;
  return row;
}

constexpr ParamRow OutputRow(ParamID id, const char* name, int nameString) {
  ParamRow row = Row(id, name, ParamKind::Output, nameString, kNone);
  row.refNumber = kTextureOutputRef;
  return row;
}

constexpr ParamRow BoolRow(ParamID id, const char* name, std::int32_t ShadingParams::*field, int nameString,
                           int byDefault, int box) {
  ParamRow row = Row(id, name, ParamKind::Bool, nameString, kNone);
  row.controls = {box, 0};
  row.defaultInt = byDefault;
  row.intField = field;
  return row;
}

constexpr ParamRow ListRow(ParamID id, const char* name, std::int32_t ShadingParams::*field, int nameString,
                           int byDefault, std::span<const int> items, int list, AccessorUse accessor) {
  ParamRow row = Row(id, name, ParamKind::List, nameString, accessor);
  row.controls = {list, 0};
  row.defaultInt = byDefault;
  row.items = items;
  row.intField = field;
  return row;
}

constexpr ParamRow FloatRow(ParamID id, const char* name, float ShadingParams::*field, int nameString,
                            float byDefault, float low, float high, int edit, int spinner, AccessorUse accessor) {
  ParamRow row = Row(id, name, ParamKind::Float, nameString, accessor);
  row.animatable = true;
  row.controls = {edit, spinner};
  row.defaultFloat = byDefault;
  row.low = low;
  row.high = high;
  row.floatField = field;
  return row;
}

using S = ShadingParams;

// clang-format off
inline constexpr std::array<ParamRow, 50> kRows{{
    ColorRow(0, "color1", &S::color1, true, IDS_COLOR1, kBlack, {1.0f, 0.0f, 0.0f}, IDC_COLOR1_SWATCH, kNone),
    ColorRow(1, "color2", &S::color2, true, IDS_COLOR2, kGrey, {0.0f, 1.0f, 0.0f}, IDC_COLOR2_SWATCH, kNone),
    ColorRow(2, "color3", &S::color3, true, IDS_COLOR3, kGrey, {0.0f, 0.0f, 1.0f}, IDC_COLOR3_SWATCH, kNone),
    MapRow(3, "map1", IDS_MAP1, 0, IDC_MAP1_BUTTON),
    MapRow(4, "map2", IDS_MAP2, 1, IDC_MAP2_BUTTON),
    MapRow(5, "map3", IDS_MAP3, 2, IDC_MAP3_BUTTON),
    BoolRow(6, "map1Enabled", &S::map1Enabled, IDS_MAP1_ENABLE, 1, IDC_MAP1_ENABLED_CHECK),
    BoolRow(7, "map2Enabled", &S::map2Enabled, IDS_MAP2_ENABLE, 1, IDC_MAP2_ENABLED_CHECK),
    BoolRow(8, "map3Enabled", &S::map3Enabled, IDS_MAP3_ENABLE, 1, IDC_MAP3_ENABLED_CHECK),
    ListRow(9, "redOperation", &S::redOperation, IDS_RED_OPERATION, 1, kOperationItems, IDC_RED_OPERATION_LIST, kClamped),
    ListRow(10, "greenOperation", &S::greenOperation, IDS_GREEN_OPERATION, 2, kOperationItems, IDC_GREEN_OPERATION_LIST, kClamped),
    ListRow(11, "blueOperation", &S::blueOperation, IDS_BLUE_OPERATION, 3, kOperationItems, IDC_BLUE_OPERATION_LIST, kClamped),
    ListRow(12, "alphaOperation", &S::alphaOperation, IDS_ALPHA_OPERATION, 0, kOperationItems, IDC_ALPHA_OPERATION_LIST, kClamped),
    ListRow(13, "globalOperation", &S::globalOperation, IDS_GLOBAL_OPERATION, 0, kGlobalOperationItems, IDC_GLOBAL_OPERATION_LIST, kClamped),
    FloatRow(14, "blend", &S::blend, IDS_BLEND, 1.0f, 0.0f, 1.0f, IDC_BLEND_EDIT, IDC_BLEND_SPIN, kNone),
    BoolRow(16, "revertWorkMode", &S::revertWorkMode, IDS_REVERT_WORK_MODE, 1, IDC_REVERT_WORK_MODE_CHECK),
    OutputRow(15, "output", IDS_OUTPUT),
    ListRow(17, "redSource", &S::redSource, IDS_RED_SOURCE, 0, kSourceItems, IDC_RED_SOURCE_LIST, kSeen),
    ListRow(18, "greenSource", &S::greenSource, IDS_GREEN_SOURCE, 0, kSourceItems, IDC_GREEN_SOURCE_LIST, kSeen),
    ListRow(19, "blueSource", &S::blueSource, IDS_BLUE_SOURCE, 0, kSourceItems, IDC_BLUE_SOURCE_LIST, kSeen),
    ListRow(20, "alphaSource", &S::alphaSource, IDS_ALPHA_SOURCE, 0, kSourceItems, IDC_ALPHA_SOURCE_LIST, kSeen),
    FloatRow(21, "hueOffsetMaster", &S::hueOffsetMaster, IDS_HUE_OFFSET_MASTER, 0.0f, -1.0f, 1.0f, IDC_HUE_OFFSET_MASTER_EDIT, IDC_HUE_OFFSET_MASTER_SPIN, kNone),
    FloatRow(22, "satMultMaster", &S::satMultMaster, IDS_SAT_MULT_MASTER, 1.0f, 0.0f, 100.0f, IDC_SAT_MULT_MASTER_EDIT, IDC_SAT_MULT_MASTER_SPIN, kNone),
    ColorRow(23, "masterTint", &S::masterTint, false, IDS_MASTER_TINT, kBlack, kWhite, IDC_MASTER_TINT_SWATCH, kSeen),
    FloatRow(24, "masterTintValue", &S::masterTintValue, IDS_MASTER_TINT_VALUE, 0.0f, 0.0f, 1.0f, IDC_MASTER_TINT_VALUE_EDIT, IDC_MASTER_TINT_VALUE_SPIN, kSeen),
    FloatRow(25, "masterTintStrength", &S::masterTintStrength, IDS_MASTER_TINT_STRENGTH, 0.0f, 0.0f, 1.0f, IDC_MASTER_TINT_STRENGTH_EDIT, IDC_MASTER_TINT_STRENGTH_SPIN, kSeen),
    ColorRow(26, "lowTint", &S::lowTint, false, IDS_LOW_TINT, kBlack, kWhite, IDC_LOW_TINT_SWATCH, kSeen),
    FloatRow(27, "lowTintValue", &S::lowTintValue, IDS_LOW_TINT_VALUE, 0.0f, 0.0f, 1.0f, IDC_LOW_TINT_VALUE_EDIT, IDC_LOW_TINT_VALUE_SPIN, kSeen),
    FloatRow(28, "lowTintStrength", &S::lowTintStrength, IDS_LOW_TINT_STRENGTH, 0.0f, 0.0f, 1.0f, IDC_LOW_TINT_STRENGTH_EDIT, IDC_LOW_TINT_STRENGTH_SPIN, kSeen),
    FloatRow(35, "lowHueValue", &S::lowHueValue, IDS_LOW_HUE_VALUE, 0.0f, -1.0f, 1.0f, IDC_LOW_HUE_VALUE_EDIT, IDC_LOW_HUE_VALUE_SPIN, kSeen),
    FloatRow(36, "lowSatValue", &S::lowSatValue, IDS_LOW_SAT_VALUE, 1.0f, 0.0f, 100.0f, IDC_LOW_SAT_VALUE_EDIT, IDC_LOW_SAT_VALUE_SPIN, kSeen),
    ColorRow(29, "midTint", &S::midTint, false, IDS_MID_TINT, kBlack, kWhite, IDC_MID_TINT_SWATCH, kSeen),
    FloatRow(30, "midTintValue", &S::midTintValue, IDS_MID_TINT_VALUE, 0.0f, 0.0f, 1.0f, IDC_MID_TINT_VALUE_EDIT, IDC_MID_TINT_VALUE_SPIN, kSeen),
    FloatRow(31, "midTintStrength", &S::midTintStrength, IDS_MID_TINT_STRENGTH, 0.0f, 0.0f, 1.0f, IDC_MID_TINT_STRENGTH_EDIT, IDC_MID_TINT_STRENGTH_SPIN, kSeen),
    FloatRow(37, "midHueValue", &S::midHueValue, IDS_MID_HUE_VALUE, 0.0f, -1.0f, 1.0f, IDC_MID_HUE_VALUE_EDIT, IDC_MID_HUE_VALUE_SPIN, kSeen),
    FloatRow(38, "midSatValue", &S::midSatValue, IDS_MID_SAT_VALUE, 1.0f, 0.0f, 100.0f, IDC_MID_SAT_VALUE_EDIT, IDC_MID_SAT_VALUE_SPIN, kSeen),
    ColorRow(32, "highlightTint", &S::highlightTint, false, IDS_HIGHLIGHT_TINT, kBlack, kWhite, IDC_HIGHLIGHT_TINT_SWATCH, kSeen),
    FloatRow(33, "highlightTintValue", &S::highlightTintValue, IDS_HIGHLIGHT_TINT_VALUE, 0.0f, 0.0f, 1.0f, IDC_HIGHLIGHT_TINT_VALUE_EDIT, IDC_HIGHLIGHT_TINT_VALUE_SPIN, kSeen),
    FloatRow(34, "highlightTintStrength", &S::highlightTintStrength, IDS_HIGHLIGHT_TINT_STRENGTH, 0.0f, 0.0f, 1.0f, IDC_HIGHLIGHT_TINT_STRENGTH_EDIT, IDC_HIGHLIGHT_TINT_STRENGTH_SPIN, kSeen),
    FloatRow(39, "highlightHueValue", &S::highlightHueValue, IDS_HIGHLIGHT_HUE_VALUE, 0.0f, -1.0f, 1.0f, IDC_HIGHLIGHT_HUE_VALUE_EDIT, IDC_HIGHLIGHT_HUE_VALUE_SPIN, kSeen),
    FloatRow(40, "highlightSatValue", &S::highlightSatValue, IDS_HIGHLIGHT_SAT_VALUE, 1.0f, 0.0f, 100.0f, IDC_HIGHLIGHT_SAT_VALUE_EDIT, IDC_HIGHLIGHT_SAT_VALUE_SPIN, kSeen),
    FloatRow(41, "inputLow", &S::inputLow, IDS_INPUT_LOW, 0.0f, 0.0f, 1.0f, IDC_INPUT_LOW_EDIT, IDC_INPUT_LOW_SPIN, kSeen),
    FloatRow(42, "inputGamma", &S::inputGamma, IDS_INPUT_GAMMA, 1.0f, 0.01f, 32.0f, IDC_INPUT_GAMMA_EDIT, IDC_INPUT_GAMMA_SPIN, kSeen),
    FloatRow(43, "inputHigh", &S::inputHigh, IDS_INPUT_HIGH, 1.0f, 0.0f, 1.0f, IDC_INPUT_HIGH_EDIT, IDC_INPUT_HIGH_SPIN, kSeen),
    FloatRow(44, "outputLow", &S::outputLow, IDS_OUTPUT_LOW, 0.0f, 0.0f, 1.0f, IDC_OUTPUT_LOW_EDIT, IDC_OUTPUT_LOW_SPIN, kSeen),
    FloatRow(45, "outputHigh", &S::outputHigh, IDS_OUTPUT_HIGH, 1.0f, 0.0f, 1.0f, IDC_OUTPUT_HIGH_EDIT, IDC_OUTPUT_HIGH_SPIN, kSeen),
    FloatRow(46, "lowRangeExp", &S::lowRangeExp, IDS_LOW_RANGE_EXP, 1.0f, 0.01f, 10.0f, IDC_LOW_RANGE_EXP_EDIT, IDC_LOW_RANGE_EXP_SPIN, kSeen),
    FloatRow(47, "highRangeExp", &S::highRangeExp, IDS_HIGH_RANGE_EXP, 1.0f, 0.01f, 10.0f, IDC_HIGH_RANGE_EXP_EDIT, IDC_HIGH_RANGE_EXP_SPIN, kSeen),
    FloatRow(48, "lowRangeBaseline", &S::lowRangeBaseline, IDS_LOW_RANGE_BASELINE, 0.5f, 0.01f, 0.99f, IDC_LOW_RANGE_BASELINE_EDIT, IDC_LOW_RANGE_BASELINE_SPIN, kSeen),
    FloatRow(49, "highRangeBaseline", &S::highRangeBaseline, IDS_HIGH_RANGE_BASELINE, 0.5f, 0.01f, 0.99f, IDC_HIGH_RANGE_BASELINE_EDIT, IDC_HIGH_RANGE_BASELINE_SPIN, kSeen),
}};
// clang-format on

}  // namespace param_rows

inline constexpr const std::array<ParamRow, 50>& kPrismelParams = param_rows::kRows;

// The row of an internal name; at compile time, so a name without a row does not compile.
consteval const ParamRow& RowNamed(std::string_view name) {
  for (const ParamRow& row : kPrismelParams) {
    if (name == row.internalName) return row;
  }
  throw "no parameter of that internal name";
}

consteval ParamID ParamIdOf(std::string_view name) { return RowNamed(name).id; }

namespace param_rows {

inline constexpr int kNoRow = -1;

constexpr std::array<int, kPrismelParams.size()> IndexById() {
  std::array<int, kPrismelParams.size()> index{};
  index.fill(kNoRow);
  for (std::size_t i = 0; i < kPrismelParams.size(); ++i) {
    const ParamID id = kPrismelParams[i].id;
    if (id < 0 || static_cast<std::size_t>(id) >= index.size() || index[static_cast<std::size_t>(id)] != kNoRow) {
      throw "parameter IDs must be 0..49, each once";
    }
    index[static_cast<std::size_t>(id)] = static_cast<int>(i);
  }
  return index;
}

inline constexpr std::array<int, kPrismelParams.size()> kIndexById = IndexById();

}  // namespace param_rows

// The row of a parameter ID, or null.
constexpr const ParamRow* RowWithId(ParamID id) {
  if (id < 0 || static_cast<std::size_t>(id) >= param_rows::kIndexById.size()) return nullptr;
  return &kPrismelParams[static_cast<std::size_t>(param_rows::kIndexById[static_cast<std::size_t>(id)])];
}

// Colour indices 0..6 of the map's SetColorParameter: the colour rows in table order (inputs, then the four tints).
inline constexpr std::size_t kColorCount = 7;
constexpr std::array<const ParamRow*, kColorCount> ColorRows() {
  std::array<const ParamRow*, kColorCount> rows{};
  std::size_t n = 0;
  for (const ParamRow& row : kPrismelParams) {
    if (row.kind != ParamKind::Color) continue;
    if (n == rows.size()) throw "more colour rows than colour indices";
    rows[n++] = &row;
  }
  if (n != rows.size()) throw "fewer colour rows than colour indices";
  return rows;
}
inline constexpr std::array<const ParamRow*, kColorCount> kColorRows = ColorRows();

// The parameter that shows sub-map slot i.
constexpr ParamID SubMapParam(int slot) {
  for (const ParamRow& row : kPrismelParams) {
    if (row.kind == ParamKind::Map && row.subMapSlot == slot) return row.id;
  }
  return -1;
}

// The record as a map holds it once built: every default, with the starting colours over the colour defaults.
constexpr ShadingParams InitialShadingParams() {
  ShadingParams settings{};
  for (const ParamRow& row : kPrismelParams) {
    switch (row.kind) {
      case ParamKind::Color: settings.*row.colorField = row.startingColor; break;
      case ParamKind::Bool:
      case ParamKind::List: settings.*row.intField = row.defaultInt; break;
      case ParamKind::Float: settings.*row.floatField = row.defaultFloat; break;
      case ParamKind::Map:
      case ParamKind::Output: break;
    }
  }
  return settings;
}

namespace param_rows {

constexpr bool NamesAreUnique() {
  for (std::size_t i = 0; i < kPrismelParams.size(); ++i) {
    for (std::size_t j = i + 1; j < kPrismelParams.size(); ++j) {
      if (std::string_view(kPrismelParams[i].internalName) == kPrismelParams[j].internalName) return false;
    }
  }
  return true;
}

constexpr bool SameColor(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The engine's own initial record (its neutral settings for tests and benchmarks) must be the map's.
constexpr bool RecordStartsAsTheRowsSay() {
  const ShadingParams fromRows = InitialShadingParams();
  const ShadingParams declared{};
  for (const ParamRow& row : kPrismelParams) {
    if (row.colorField != nullptr && !SameColor(fromRows.*row.colorField, declared.*row.colorField)) return false;
    if (row.intField != nullptr && fromRows.*row.intField != declared.*row.intField) return false;
    if (row.floatField != nullptr && !(fromRows.*row.floatField == declared.*row.floatField)) return false;
  }
  return true;
}

static_assert(NamesAreUnique(), "internal names must be unique within the block");
static_assert(RecordStartsAsTheRowsSay(), "ShadingParams' initial values must be the rows' defaults and starting colours");

}  // namespace param_rows

// The block description's parameters, made from the rows; `accessor` goes to the rows that use one.
std::vector<ParamDef> PrismelParamDefs(PBAccessor* accessor);

}  // namespace huewright
