// The map's life in the host: construction, references, reset, cloning and change messages.

#include "host/prismel.h"

#include <iterator>
#include <new>

#include "host/module_statics.h"
#include "host/module_strings.h"
#include "host/prismel_class_desc.h"
#include "params/color_bridge.h"
#include "params/prismel_param_ids.h"
#include "params/prismel_resource_ids.h"
#include "sdk/param_block.h"

namespace {

struct StartingColor {
  ParamID param;
  huewright::Color huewright::ShadingParams::*field;
  huewright::Color color;
};

// Colour indices 0..6 of SetColorParameter: the three inputs, then the four tints.
constexpr StartingColor kStartingColors[] = {
    {huewright::kParamColor1, &huewright::ShadingParams::color1, {1.0f, 0.0f, 0.0f}},
    {huewright::kParamColor2, &huewright::ShadingParams::color2, {0.0f, 1.0f, 0.0f}},
    {huewright::kParamColor3, &huewright::ShadingParams::color3, {0.0f, 0.0f, 1.0f}},
    {huewright::kParamMasterTint, &huewright::ShadingParams::masterTint, {1.0f, 1.0f, 1.0f}},
    {huewright::kParamLowTint, &huewright::ShadingParams::lowTint, {1.0f, 1.0f, 1.0f}},
    {huewright::kParamMidTint, &huewright::ShadingParams::midTint, {1.0f, 1.0f, 1.0f}},
    {huewright::kParamHighlightTint, &huewright::ShadingParams::highlightTint, {1.0f, 1.0f, 1.0f}},
};

}  // namespace

Prismel::Prismel() {
  cacheValidity.SetEmpty();
  huewright::ThePrismelClassDesc().MakeAutoParamBlocks(this);
  spinnerSyncReady = 1;
  swatchSyncReady = 1;
  Init();
}

void Prismel::Init() {
  if (texout != nullptr) {
    texout->Reset();
  } else {
    ReplaceReference(huewright::kTextureOutputRef, GetNewDefaultTextureOutput(), TRUE);
  }
  cacheValidity.SetEmpty();
  for (int index = 0; index < static_cast<int>(std::size(kStartingColors)); ++index) {
    SetColorParameter(index, kStartingColors[index].color, 0);
  }
  settings.map1Enabled = 1;
  settings.map2Enabled = 1;
  settings.map3Enabled = 1;
  grade = huewright::PrepareGrade(settings);
}

void Prismel::SetColorParameter(int index, const huewright::Color& color, TimeValue t) {
  const StartingColor& entry = kStartingColors[index];
  settings.*entry.field = color;
  pblock->SetValue(entry.param, t, huewright::ToHostColor(color), 0);
}

void Prismel::Reset() {
  huewright::ThePrismelClassDesc().Reset(this, TRUE, TRUE);
  for (int slot = 0; slot < huewright::kSubMapCount; ++slot) DeleteReference(huewright::SubMapRef(slot));
  cacheValidity.SetEmpty();
  Init();
}

void Prismel::DeleteThis() { delete this; }

void Prismel::GetClassName(MSTR& name) {
  const char* text = huewright::LoadModuleString(huewright::kStrClassName);
  name = text != nullptr ? text : "";
}

SClass_ID Prismel::SuperClassID() { return TEXMAP_CLASS_ID; }

Class_ID Prismel::ClassID() { return huewright::kPrismelClassId; }

void* Prismel::GetInterface(ULONG id) {
  if (id == I_SUBMAP) return static_cast<ISubMap*>(this);
  return Texmap::GetInterface(id);
}

int Prismel::NumRefs() { return huewright::kPrismelRefCount; }

ReferenceTarget* Prismel::GetReference(int i) {
  switch (i) {
    case huewright::kTextureOutputRef: return texout;
    case huewright::kParamBlockRef: return pblock;
    case 2:
    case 3:
    case 4: return subMaps[static_cast<std::size_t>(i - huewright::kFirstSubMapRef)];
    default: return nullptr;
  }
}

void Prismel::SetReference(int i, ReferenceTarget* target) {
  switch (i) {
    case huewright::kTextureOutputRef: texout = dynamic_cast<TextureOutput*>(target); break;
    case huewright::kParamBlockRef: pblock = dynamic_cast<IParamBlock2*>(target); break;
    case 2:
    case 3:
    case 4: subMaps[static_cast<std::size_t>(i - huewright::kFirstSubMapRef)] = dynamic_cast<Texmap*>(target); break;
    default: break;
  }
}

RefResult Prismel::NotifyRefChanged(const Interval& /*changeInt*/, ReferenceTarget* hTarget, PartID& /*partID*/,
                                    RefMessage message) {
  if (message == REFMSG_CHANGE && hTarget != nullptr && hTarget == pblock) {
    huewright::ThePrismelParamBlockDesc().InvalidateUI(pblock->LastNotifyParamID(), -1);
  }
  return REF_SUCCEED;
}

ReferenceTarget* Prismel::Clone(RemapDir& remap) {
  Prismel* copy = new (std::nothrow) Prismel;
  if (copy == nullptr) return nullptr;
  static_cast<MtlBase&>(*copy) = static_cast<const MtlBase&>(*this);
  copy->ReplaceReference(huewright::kParamBlockRef, pblock->Clone(remap), TRUE);
  if (texout != nullptr) {
    copy->ReplaceReference(huewright::kTextureOutputRef, remap.CloneRef(texout), TRUE);
  } else {
    copy->DeleteReference(huewright::kTextureOutputRef);
  }
  BaseClone(this, copy, remap);
  for (int slot = 0; slot < huewright::kSubMapCount; ++slot) {
    Texmap* subMap = subMaps[static_cast<std::size_t>(slot)];
    if (subMap != nullptr) copy->ReplaceReference(huewright::SubMapRef(slot), remap.CloneRef(subMap), TRUE);
  }
  // The clone's interval stays empty, so its first update reads its own block afresh.
  copy->settings = settings;
  copy->grade = grade;
  return copy;
}

int& Prismel::SpinnerSyncReady() { return spinnerSyncReady; }

int& Prismel::SwatchSyncReady() { return swatchSyncReady; }
