/*
 * Keeps a class's list of parameter-block descriptions and builds an object's blocks and panel
 * from it. Blocks are made first and installed as references of their owner; resetting and panel
 * building later find them again through FindParamBlockOfDesc. The flags of each description
 * decide whether it takes part, and list order sets the order of blocks and rollouts. The list
 * does not own the descriptions, so they must outlive their entry.
 */
#include "sdk/class_desc.h"

#include <algorithm>

#include "sdk/panel_registry.h"
#include "sdk/param_block.h"
#include "sdk/param_map.h"

void ClassDesc2::AddParamBlockDesc(ParamBlockDesc2* desc) {
  if (desc != nullptr && std::find(descs.begin(), descs.end(), desc) == descs.end()) descs.push_back(desc);
}

void ClassDesc2::RemoveParamBlockDesc(ParamBlockDesc2* desc) {
  descs.erase(std::remove(descs.begin(), descs.end(), desc), descs.end());
}

ParamBlockDesc2* ClassDesc2::GetParamBlockDesc(int index) const {
  if (index < 0 || index >= NumParamBlockDescs()) return nullptr;
  return descs[static_cast<std::size_t>(index)];
}

ParamBlockDesc2* ClassDesc2::GetParamBlockDescByID(BlockID id) const {
  for (ParamBlockDesc2* desc : descs) {
    if (desc->ID == id) return desc;
  }
  return nullptr;
}

void ClassDesc2::MakeAutoParamBlocks(ReferenceMaker* owner) {
  if (owner == nullptr) return;
  for (ParamBlockDesc2* desc : descs) {
    if ((desc->flags & P_AUTO_CONSTRUCT) == 0) continue;
    IParamBlock2* block = CreateParameterBlock2(desc, owner);
    // When the owner refuses the reference, nobody else holds the block, so it is deleted here.
    if (owner->ReplaceReference(desc->refNumber, block, TRUE) != REF_SUCCEED) block->DeleteThis();
  }
}

void ClassDesc2::Reset(ReferenceMaker* owner, BOOL updateUI, BOOL callSetHandlers) {
  if (owner == nullptr) return;
  for (ParamBlockDesc2* desc : descs) {
    if ((desc->flags & P_AUTO_CONSTRUCT) == 0) continue;
    if (IParamBlock2* block = FindParamBlockOfDesc(owner, desc)) block->ResetAll(updateUI, callSetHandlers);
  }
}

IAutoMParamDlg* ClassDesc2::CreateParamDlgs(HWND hwMtlEdit, IMtlParams* imp, ReferenceTarget* obj) {
  (void)hwMtlEdit;
  if (obj == nullptr) return nullptr;
  std::vector<IParamMap2*> maps;
  for (ParamBlockDesc2* desc : descs) {
    if ((desc->flags & P_AUTO_UI) == 0) continue;
    IParamBlock2* block = FindParamBlockOfDesc(obj, desc);
    // An object may lack a block for a description; its rollout is left out and the others are
    // still built.
    if (block == nullptr) continue;
    maps.push_back(CreateCPParamMap2(block, imp, HInstance(), desc->dialogTemplateId, desc->dlgProc));
  }
  if (maps.empty()) return nullptr;
  return CreateAutoMParamDlg(this, obj, std::move(maps));
}

IParamBlock2* FindParamBlockOfDesc(ReferenceMaker* owner, ParamBlockDesc2* desc) {
  if (owner == nullptr || desc == nullptr) return nullptr;
  auto blockOf = [desc](ReferenceTarget* target) -> IParamBlock2* {
    // The description must be the very same object: a block that merely shares the ID does not
    // match.
    auto* block = dynamic_cast<IParamBlock2*>(target);
    return block != nullptr && block->GetDesc() == desc ? block : nullptr;
  };
  // The reference number the description names is tried first, then every reference in case the
  // block sits elsewhere, and last the owner's own lookup by ID.
  if (IParamBlock2* block = blockOf(owner->HostReference(desc->refNumber))) return block;
  for (int i = 0; i < owner->HostReferenceCount(); ++i) {
    if (IParamBlock2* block = blockOf(owner->HostReference(i))) return block;
  }
  return blockOf(owner->GetParamBlockByID(desc->ID));
}
