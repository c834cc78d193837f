/*
 * Turns a catalog of parameters, and the values a param block holds at one time, into a single
 * JSON document. ParametersJson walks the catalog in its own order and writes one object per
 * parameter. The helpers above it choose the JSON form from the parameter's kind, and each has to
 * write one value, because the caller has just written a key and the writer expects its value
 * next.
 */
#include "tools/cli/params_json.h"

#include "sdk/param_block.h"
#include "tools/common/json_writer.h"
#include "tools/grade/parameter_catalog.h"

namespace {

void WriteColor(JsonWriter& json, const Color& color) {
  json.BeginArray().Number(color.r).Number(color.g).Number(color.b).EndArray();
}

// The value at t as its kind is: a number, an index, true or false, [r, g, b], or a sub-map's text (null: none).
void WriteValue(JsonWriter& json, IParamBlock2& block, const ParameterInfo& parameter, TimeValue t) {
  // The GetValue calls need an interval to work on; nothing reads it afterwards, since the
  // document describes the single time t.
  Interval valid = FOREVER;
  switch (parameter.kind) {
    case ParameterKind::floatNumber: {
      float value = 0.0f;
      block.GetValue(parameter.id, t, value, valid);
      json.Number(value);
      return;
    }
    case ParameterKind::integer:
    case ParameterKind::list:
    case ParameterKind::boolean: {
      // These three kinds are all fetched as an int. Only the writing differs: a stored 2 comes
      // out as 2 for a list and as true for a boolean.
      int value = 0;
      block.GetValue(parameter.id, t, value, valid);
      if (parameter.kind == ParameterKind::boolean) {
        json.Bool(value != 0);
      } else {
        json.Integer(value);
      }
      return;
    }
    case ParameterKind::color: {
      Color value;
      block.GetValue(parameter.id, t, value, valid);
      WriteColor(json, value);
      return;
    }
    case ParameterKind::map:
    case ParameterKind::reference:
    case ParameterKind::other: break;
  }
  // The kinds that broke out of the switch have no typed form, so they use their text. Only the
  // exact text "none" becomes null here, while valueText keeps the word itself.
  const std::string text = CurrentValueText(block, parameter, t);
  if (text == "none") {
    json.Null();
  } else {
    json.String(text);
  }
}

// Reads the parameter's definition and not the block, so the result does not depend on the time;
// def must not be null. Kinds without a plain default give null.
void WriteDefault(JsonWriter& json, const ParameterInfo& parameter) {
  const ParamDef& def = *parameter.def;
  switch (parameter.kind) {
    case ParameterKind::floatNumber: json.Number(def.defaultFloat); return;
    case ParameterKind::integer:
    case ParameterKind::list: json.Integer(def.defaultInt); return;
    case ParameterKind::boolean: json.Bool(def.defaultInt != 0); return;
    case ParameterKind::color: WriteColor(json, def.defaultColor); return;
    case ParameterKind::map:
    case ParameterKind::reference:
    case ParameterKind::other: json.Null(); return;
  }
}

// null means that no limits are defined. A color has one float pair for the whole value, not one
// per channel, and the kinds that are neither float nor color use the integer pair.
void WriteRange(JsonWriter& json, const ParameterInfo& parameter) {
  const ParamDef& def = *parameter.def;
  if (!def.hasRange) {
    json.Null();
  } else if (parameter.kind == ParameterKind::floatNumber || parameter.kind == ParameterKind::color) {
    json.BeginArray().Number(def.rangeLowFloat).Number(def.rangeHighFloat).EndArray();
  } else {
    json.BeginArray().Integer(def.rangeLowInt).Integer(def.rangeHighInt).EndArray();
  }
}

}  // namespace

std::string ParametersJson(IParamBlock2& block, const ParameterCatalog& catalog, TimeValue t) {
  JsonWriter json;
  json.BeginObject();
  json.Key("time").Integer(t);
  json.Key("parameters").BeginArray();
  for (const ParameterInfo& parameter : catalog.All()) {
    json.BeginObject();
    json.Key("id").Integer(parameter.id);
    json.Key("name").String(parameter.internalName);
    json.Key("displayName").String(parameter.displayName);
    json.Key("type").String(KindName(parameter.kind));
    json.Key("animatable").Bool(parameter.animatable);
    json.Key("value");
    WriteValue(json, block, parameter, t);
    // The value as --set and grade files take it.
    json.Key("valueText").String(CurrentValueText(block, parameter, t));
    json.Key("default");
    WriteDefault(json, parameter);
    json.Key("range");
    WriteRange(json, parameter);
    // The key is left out when there are no entries, so a reader of the document has to treat
    // "items" as optional.
    if (!parameter.listItems.empty()) {
      json.Key("items").BeginArray();
      for (const std::string& item : parameter.listItems) json.String(item);
      json.EndArray();
    }
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  return json.Text();
}
