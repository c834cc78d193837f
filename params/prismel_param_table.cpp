/*
 * Turns the rows of the parameter table into the descriptions from which the host builds the map's
 * block. PrismelParamDefs walks kPrismelParams once and hands each row to DefOf, which fills the
 * fields shared by all kinds and then those the row's kind needs. The result keeps the table's
 * order, which is not ID order: ID 16 comes before 15. Nothing is stored between calls, and the
 * accessor is only passed through as a pointer.
 */
#include "params/prismel_param_table.h"

#include "params/color_bridge.h"

namespace huewright {

namespace {

// Every spinner of the block moves in steps of 0.01.
constexpr float kSpinnerScale = 0.01f;

ParamDef DefOf(const ParamRow& row, PBAccessor* accessor) {
  ParamDef def{};
  def.id = row.id;
  def.internalName = row.internalName;
  def.flags = row.animatable ? P_ANIMATABLE : 0;
  def.localNameStringId = row.nameString;
  // Rows whose use is None, such as blend, keep a null accessor even when the caller supplies one.
  def.accessor = row.accessor != AccessorUse::None ? accessor : nullptr;
  switch (row.kind) {
    case ParamKind::Color:
      def.type = TYPE_RGBA;
      def.defaultColor = ToHostColor(row.defaultColor);
      def.controlType = TYPE_COLORSWATCH;
      def.controlIds = {row.controls[0]};
      break;
    case ParamKind::Map:
      def.type = TYPE_TEXMAP;
      // Replaces the flags set above instead of adding to them; MapRow leaves animatable false, so
      // no flag is lost.
      def.flags = P_OWNERS_REF;
      def.refNumber = row.refNumber;
      def.subTexmapNumber = row.subMapSlot;
      def.controlType = TYPE_TEXMAPBUTTON;
      def.controlIds = {row.controls[0]};
      break;
    case ParamKind::Output:
      def.type = TYPE_REFTARG;
      def.flags = P_OWNERS_REF;
      def.refNumber = row.refNumber;
      def.refSuperClassID = TEXOUTPUT_CLASS_ID;
      def.controlType = TYPE_NO_CONTROL;
      break;
    case ParamKind::Bool:
      def.type = TYPE_BOOL;
      def.defaultInt = row.defaultInt;
      def.controlType = TYPE_SINGLECHEKBOX;
      def.controlIds = {row.controls[0]};
      break;
    case ParamKind::List:
      def.type = TYPE_INT;
      def.defaultInt = row.defaultInt;
      def.hasRange = true;
      def.rangeLowInt = 0;
      // The stored value is the item's index, so 12 operations give the range 0..11 and three
      // sources 0..2.
      def.rangeHighInt = static_cast<int>(row.items.size()) - 1;
      def.controlType = TYPE_INTLISTBOX;
      def.controlIds = {row.controls[0]};
      def.listItemStringIds.assign(row.items.begin(), row.items.end());
      break;
    case ParamKind::Float:
      def.type = TYPE_FLOAT;
      def.defaultFloat = row.defaultFloat;
      def.hasRange = true;
      def.rangeLowFloat = row.low;
      def.rangeHighFloat = row.high;
      def.controlType = TYPE_SPINNER;
      def.editType = EDITTYPE_FLOAT;
      def.controlIds = {row.controls[0], row.controls[1]};
      def.spinnerScale = kSpinnerScale;
      break;
  }
  return def;
}

}  // namespace

std::vector<ParamDef> PrismelParamDefs(PBAccessor* accessor) {
  std::vector<ParamDef> defs;
  defs.reserve(kPrismelParams.size());
  for (const ParamRow& row : kPrismelParams) defs.push_back(DefOf(row, accessor));
  return defs;
}

}  // namespace huewright
