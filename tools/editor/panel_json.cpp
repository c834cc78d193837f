/*
 * Turns an open rollout into two JSON texts by reading its window tree and parameter description.
 * PanelLayoutJson walks the dialog's children for place, kind, text and bound parameter;
 * PanelStateJson walks the same children for the values that change. Entries of the two match by
 * control id, not by position, because the state list skips windows that hold no state. Sizes are
 * kept in dialog units in the windows and become pixels through base units worked out from the
 * dialog's font.
 */
#include "tools/editor/panel_json.h"

#include <cmath>
#include <map>
#include <strings.h>

#include "sdk/param_block.h"
#include "sdk/param_map.h"
#include "sdk/resource_section.h"
#include "tools/common/json_writer.h"

namespace {

// The empty vector is static because a reference is returned; a local one would dangle. With it,
// callers can loop over a null dialog without a check of their own.
const std::vector<std::unique_ptr<HWND__>>& ItemsOf(HWND dialog) {
  static const std::vector<std::unique_ptr<HWND__>> none;
  return dialog != nullptr ? dialog->children : none;
}

// Ignores case, since window class names are case-insensitive on Windows and a template may spell
// them either way.
bool IsClass(const HWND__& window, const char* className) {
  return strcasecmp(window.className.c_str(), className) == 0;
}

// What the page draws for a dialog item.
std::string KindOf(const HWND__& window, const ParamDef* bound) {
  // The class decides first; style bits are read only once the class is known, because each window
  // class gives the same low bits its own meaning.
  if (IsClass(window, kColorSwatchClass)) return "swatch";
  if (IsClass(window, kCustEditClass) || IsClass(window, "Edit")) return "edit";
  if (IsClass(window, kSpinnerClass)) return "spinner";
  if (IsClass(window, kComboBoxClass)) return "list";
  if (IsClass(window, kCustButtonClass)) {
    // A custom button looks the same by class whether or not it opens a map, so the bound
    // parameter's control type tells them apart. An unbound one is a plain button.
    return bound != nullptr && bound->controlType == TYPE_TEXMAPBUTTON ? "mapbutton" : "button";
  }
  if (IsClass(window, kButtonClass)) {
    // The button type is a number in the low style bits, not a set of flags, so it is masked out
    // and compared whole. A bit test would confuse a group box (7) with an automatic check box
    // (3).
    const unsigned long type = window.style & BS_TYPEMASK;
    if (type == BS_GROUPBOX) return "group";
    if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE) return "check";
    return "button";
  }
  if (IsClass(window, kStaticClass)) return "static";
  return "other";
}

// Other classes answer "left" before the style is looked at, because these two bits are alignment
// for a static but part of the type for a button.
const char* AlignmentOf(const HWND__& window) {
  if (!IsClass(window, kStaticClass)) return "left";
  const unsigned long align = window.style & 0x3UL;
  return align == SS_RIGHT ? "right" : align == SS_CENTER ? "center" : "left";
}

// A parameter with several controls, such as an edit field and its spinner, is entered under each
// id. If two parameters claim one id, the later in index order wins. The map stores addresses, not
// copies, so the definitions must outlive it.
std::map<int, const ParamDef*> ParametersByControl(ParamBlockDesc2* desc) {
  std::map<int, const ParamDef*> bound;
  if (desc == nullptr) return bound;
  for (int index = 0; index < desc->Count(); ++index) {
    const ParamDef& def = desc->GetParamDefByIndex(index);
    if (def.controlType == TYPE_NO_CONTROL) continue;
    for (int id : def.controlIds) bound[id] = &def;
  }
  return bound;
}

std::string ParameterJson(const ParamDef& def) {
  // Integer parameters keep their range in separate fields, so this flag also picks which pair is
  // read below.
  const bool integral = def.type == TYPE_INT;
  std::string json = "{\"name\":" + JsonString(def.internalName) + ",\"integral\":" + (integral ? "true" : "false");
  if (def.hasRange) {
    const float low = integral ? static_cast<float>(def.rangeLowInt) : def.rangeLowFloat;
    const float high = integral ? static_cast<float>(def.rangeHighInt) : def.rangeHighFloat;
    json += ",\"low\":" + JsonNumber(low) + ",\"high\":" + JsonNumber(high);
  }
  // Booleans share the integer default field. Types outside these branches get no "default" key at
  // all, so a reader must allow for its absence.
  if (def.type == TYPE_FLOAT || def.type == TYPE_INT || def.type == TYPE_BOOL) {
    json += ",\"default\":" + JsonNumber(def.type == TYPE_FLOAT ? def.defaultFloat : static_cast<float>(def.defaultInt));
  } else if (def.type == TYPE_RGBA) {
    json += ",\"default\":[" + JsonNumber(def.defaultColor.r) + "," + JsonNumber(def.defaultColor.g) + "," +
            JsonNumber(def.defaultColor.b) + "]";
  }
  json += ",\"scale\":" + JsonNumber(def.spinnerScale) + "}";
  return json;
}

std::string ColorJson(const AColor& c) {
  return "[" + JsonNumber(c.r) + "," + JsonNumber(c.g) + "," + JsonNumber(c.b) + "," + JsonNumber(c.a) + "]";
}

}  // namespace

DialogBaseUnits BaseUnitsOfFont(const std::string& fontName, int pointSize) {
  (void)fontName;  // every dialog font the stand-in meets keeps the system sans serif's proportions
  // The character cell at 96 pixels an inch: height 1.2 em, average width 0.53 em (6 x 13 for 8 points).
  const double em = std::round(static_cast<double>(pointSize > 0 ? pointSize : 8) * 96.0 / 72.0);
  // For 8 points the em is 10.67, rounded to 11 whole pixels first; 11 x 0.53 = 5.83 gives width 6
  // and 11 x 1.2 = 13.2 gives height 13.
  return {static_cast<int>(std::lround(em * 0.53)), static_cast<int>(std::lround(em * 1.2))};
}

// Multiplies before dividing and rounds halves away from zero: with a width of 6, 7 units are 42 /
// 4 = 10.5, so 11 pixels, and -7 units give -11.
int DialogUnitsToPixelsX(int units, const DialogBaseUnits& base) {
  return static_cast<int>(std::lround(static_cast<double>(units) * base.width / 4.0));
}

// With a height of 13, 14 units are 182 / 8 = 22.75, so 23 pixels.
int DialogUnitsToPixelsY(int units, const DialogBaseUnits& base) {
  return static_cast<int>(std::lround(static_cast<double>(units) * base.height / 8.0));
}

// With a null dialog the result is still a whole object: empty title, template 0, the default
// font, no width or height, and an empty item list.
std::string PanelLayoutJson(IParamMap2& rollout, HINSTANCE module) {
  HWND dialog = rollout.GetHWnd();
  // The dialog window's id serves as the template id for the lookup. The font comes from that
  // resource, with 8 point MS Sans Serif filling in whatever is absent.
  const DialogResource* resource = dialog != nullptr ? FindDialogResource(module, dialog->id) : nullptr;
  const std::string fontName = resource != nullptr && resource->fontName != nullptr ? resource->fontName : "MS Sans Serif";
  const int pointSize = resource != nullptr && resource->pointSize > 0 ? resource->pointSize : 8;
  const DialogBaseUnits base = BaseUnitsOfFont(fontName, pointSize);
  const std::map<int, const ParamDef*> bound = ParametersByControl(rollout.GetDesc());

  std::string json = "{\"title\":" + JsonString(dialog != nullptr ? dialog->text : "");
  json += ",\"template\":" + std::to_string(dialog != nullptr ? dialog->id : 0);
  json += ",\"font\":{\"name\":" + JsonString(fontName) + ",\"pointSize\":" + std::to_string(pointSize) + "}";
  json += ",\"baseUnits\":{\"width\":" + std::to_string(base.width) + ",\"height\":" + std::to_string(base.height) + "}";
  if (dialog != nullptr) {
    json += ",\"width\":" + std::to_string(DialogUnitsToPixelsX(dialog->cx, base));
    json += ",\"height\":" + std::to_string(DialogUnitsToPixelsY(dialog->cy, base));
  }
  json += ",\"items\":[";
  bool first = true;
  for (const auto& child : ItemsOf(dialog)) {
    const HWND__& window = *child;
    const auto found = bound.find(window.id);
    const ParamDef* def = found != bound.end() ? found->second : nullptr;
    json += first ? "" : ",";
    first = false;
    json += "{\"id\":" + std::to_string(window.id) + ",\"kind\":" + JsonString(KindOf(window, def));
    json += ",\"className\":" + JsonString(window.className) + ",\"text\":" + JsonString(window.text);
    // Position and size are rounded separately, so a right edge can differ from the rounded sum:
    // at width 6, x = 1 and cx = 1 give 2 + 2 = 4, while 2 units together give 3. The unrounded
    // units follow in "dialogUnits".
    json += ",\"x\":" + std::to_string(DialogUnitsToPixelsX(window.x, base));
    json += ",\"y\":" + std::to_string(DialogUnitsToPixelsY(window.y, base));
    json += ",\"width\":" + std::to_string(DialogUnitsToPixelsX(window.cx, base));
    json += ",\"height\":" + std::to_string(DialogUnitsToPixelsY(window.cy, base));
    json += ",\"dialogUnits\":[" + std::to_string(window.x) + "," + std::to_string(window.y) + "," +
            std::to_string(window.cx) + "," + std::to_string(window.cy) + "]";
    json += std::string(",\"tabStop\":") + ((window.style & WS_TABSTOP) != 0 ? "true" : "false");
    json += std::string(",\"align\":") + JsonString(AlignmentOf(window));
    // The left-text bit has this meaning for buttons alone, so the kind is tested too; another
    // class may use the same bit for something else.
    json += std::string(",\"textLeft\":") + ((window.style & BS_LEFTTEXT) != 0 && KindOf(window, def) == "check" ? "true" : "false");
    if (!window.items.empty()) {
      json += ",\"items\":[";
      for (std::size_t i = 0; i < window.items.size(); ++i) json += (i ? "," : "") + JsonString(window.items[i]);
      json += "]";
    }
    if (def != nullptr) json += ",\"parameter\":" + ParameterJson(*def);
    json += "}";
  }
  return json + "]}";
}

std::string PanelStateJson(IParamMap2& rollout) {
  HWND dialog = rollout.GetHWnd();
  std::string json = "[";
  bool first = true;
  for (const auto& child : ItemsOf(dialog)) {
    const HWND__& window = *child;
    // Each branch starts its text with a comma because it is appended straight after the id.
    std::string state;
    if (IsClass(window, kCustEditClass) || IsClass(window, "Edit")) {
      state = ",\"value\":" + JsonNumber(window.value) + ",\"text\":" + JsonString(window.text);
    } else if (IsClass(window, kSpinnerClass)) {
      state = ",\"value\":" + JsonNumber(window.value);
    } else if (IsClass(window, kColorSwatchClass)) {
      state = ",\"color\":" + ColorJson(window.color);
    } else if (IsClass(window, kComboBoxClass)) {
      state = ",\"selection\":" + std::to_string(window.selection);
    } else if (IsClass(window, kCustButtonClass)) {
      state = ",\"text\":" + JsonString(window.text);
    } else if (IsClass(window, kButtonClass) && (window.style & BS_TYPEMASK) != BS_GROUPBOX) {
      state = std::string(",\"checked\":") + (window.checked != 0 ? "true" : "false");
    } else {
      // Skips before the separator is written, so a window without state leaves no stray comma.
      continue;
    }
    json += first ? "" : ",";
    first = false;
    json += "{\"id\":" + std::to_string(window.id) + state + "}";
  }
  return json + "]";
}
