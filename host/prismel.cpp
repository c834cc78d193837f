// The map's life in the host: construction, references, reset, cloning and change messages.

#include "host/prismel.h"

#include <cstddef>
#include <new>

#include "host/module_statics.h"
#include "host/module_strings.h"
#include "host/prismel_class_desc.h"
#include "params/color_bridge.h"
#include "params/prismel_param_table.h"
#include "resources/huewright_resource_ids.h"
#include "sdk/param_block.h"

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
  {
    // Starting values, not an edit: with animation on they would become keys, and every later edit a key too.
    AnimationSuspended plainValues;
    for (std::size_t index = 0; index < huewright::kColorRows.size(); ++index) {
      SetColorParameter(static_cast<int>(index), huewright::kColorRows[index]->startingColor, 0);
    }
  }
  settings.map1Enabled = 1;
  settings.map2Enabled = 1;
  settings.map3Enabled = 1;
  grade = huewright::PrepareGrade(settings);
}

void Prismel::SetColorParameter(int index, const huewright::Color& color, TimeValue t) {
  const huewright::ParamRow& row = *huewright::kColorRows[static_cast<std::size_t>(index)];
  settings.*row.colorField = color;
  pblock->SetValue(row.id, t, huewright::ToHostColor(color), 0);
}

void Prismel::Reset() {
  huewright::ThePrismelClassDesc().Reset(this, TRUE, TRUE);
  for (int slot = 0; slot < huewright::kSubMapCount; ++slot) DeleteReference(huewright::SubMapRef(slot));
  cacheValidity.SetEmpty();
  Init();
}

void Prismel::DeleteThis() { delete this; }

void Prismel::GetClassName(MSTR& name) {
  const char* text = huewright::LoadModuleString(IDS_CLASS_NAME);
  name = text != nullptr ? text : "";
}

SClass_ID Prismel::SuperClassID() { return TEXMAP_CLASS_ID; }

Class_ID Prismel::ClassID() { return huewright::kPrismelClassId; }

void* Prismel::GetInterface(ULONG id) {
  if (id == I_SUBMAP) return static_cast<ISubMap*>(this);
  if (id == huewright::kBatchShadingInterfaceId) return static_cast<huewright::IBatchShading*>(this);
  if (id == huewright::kRangeWeightsInterfaceId) return static_cast<huewright::IRangeWeights*>(this);
  if (id == huewright::kChannelCurvesInterfaceId) return static_cast<huewright::IChannelCurves*>(this);
  if (id == huewright::kGradeInputsInterfaceId) return static_cast<huewright::IGradeInputs*>(this);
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

Prismel* Prismel::ConstructOrNull() {
  // The host heap may run out for the map itself (nothrow) or for the block or texture output it makes (they
  // throw): either way the host gets null, and the reference system frees whatever was already made.
  try {
    return new (std::nothrow) Prismel;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

ReferenceTarget* Prismel::Clone(RemapDir& remap) {
  Prismel* copy = ConstructOrNull();
  if (copy == nullptr) return nullptr;
  // The copies of the block, the texture output and the sub-maps come from the host heap too.
  try {
    CopyInto(*copy, remap);
  } catch (const std::bad_alloc&) {
    copy->DeleteThis();
    return nullptr;
  }
  return copy;
}

void Prismel::CopyInto(Prismel& copy, RemapDir& remap) {
  static_cast<MtlBase&>(copy) = static_cast<const MtlBase&>(*this);
  copy.ReplaceReference(huewright::kParamBlockRef, pblock->Clone(remap), TRUE);
  if (texout != nullptr) {
    copy.ReplaceReference(huewright::kTextureOutputRef, remap.CloneRef(texout), TRUE);
  } else {
    copy.DeleteReference(huewright::kTextureOutputRef);
  }
  BaseClone(this, &copy, remap);
  for (int slot = 0; slot < huewright::kSubMapCount; ++slot) {
    Texmap* subMap = subMaps[static_cast<std::size_t>(slot)];
    if (subMap != nullptr) copy.ReplaceReference(huewright::SubMapRef(slot), remap.CloneRef(subMap), TRUE);
  }
  // The clone's interval stays empty, so its first update reads its own block afresh.
  copy.settings = settings;
  copy.grade = grade;
}

int& Prismel::SpinnerSyncReady() { return spinnerSyncReady; }

int& Prismel::SwatchSyncReady() { return swatchSyncReady; }
