// The host's views of the map's parts: the sub-map interface, the sub-anim tree and the parameter block.

#include "host/prismel.h"

#include "host/module_statics.h"
#include "host/module_strings.h"
#include "params/prismel_param_table.h"
#include "resources/huewright_resource_ids.h"
#include "sdk/param_block.h"

namespace {

MSTR ModuleString(int id) {
  const char* text = huewright::LoadModuleString(id);
  return text != nullptr ? MSTR(text) : MSTR();
}

bool IsSubMapSlot(int i) { return i >= 0 && i < huewright::kSubMapCount; }

}  // namespace

int Prismel::NumSubTexmaps() { return huewright::kSubMapCount; }

Texmap* Prismel::GetSubTexmap(int i) { return IsSubMapSlot(i) ? subMaps[static_cast<std::size_t>(i)] : nullptr; }

void Prismel::SetSubTexmap(int i, Texmap* map) {
  // Another slot number would name the block's or the texture output's reference.
  if (!IsSubMapSlot(i)) return;
  // Refused when the map would become its own input: then nothing has changed.
  if (ReplaceReference(huewright::SubMapRef(i), map, TRUE) != REF_SUCCEED) return;
  huewright::ThePrismelParamBlockDesc().InvalidateUI(huewright::SubMapParam(i), -1);
  cacheValidity.SetEmpty();
}

MSTR Prismel::GetSubTexmapSlotName(int /*i*/) { return MSTR(); }

int Prismel::SubTexmapOn(int /*i*/) { return 1; }

ReferenceTarget* Prismel::GetRefTarget() { return this; }

int Prismel::NumSubs() { return huewright::kPrismelRefCount; }

Animatable* Prismel::SubAnim(int i) { return GetReference(i); }

MSTR Prismel::SubAnimName(int i) {
  switch (i) {
    case huewright::kTextureOutputRef: return ModuleString(IDS_OUTPUT);
    case huewright::kParamBlockRef: return ModuleString(IDS_ROLLOUT_TITLE);
    default: return GetSubTexmapTVName(i - huewright::kFirstSubMapRef);
  }
}

int Prismel::SubNumToRefNum(int subNum) { return subNum; }

int Prismel::NumParamBlocks() { return 1; }

IParamBlock2* Prismel::GetParamBlock(int /*i*/) { return pblock; }

IParamBlock2* Prismel::GetParamBlockByID(BlockID id) {
  return pblock != nullptr && pblock->ID() == id ? pblock : nullptr;
}
