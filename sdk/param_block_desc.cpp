/*
 * Keeps the parameters of one block as an ordered list and translates between a parameter's ID,
 * its position in that list and its internal name. Lookups walk the list and stop at the first
 * match. The description stays registered with its class description from construction to
 * destruction, and InvalidateUI hands refresh requests to InvalidateMapsOfDesc.
 */
#include <cstring>

#include "sdk/class_desc.h"
#include "sdk/panel_registry.h"
#include "sdk/param_block.h"

ParamBlockDesc2::ParamBlockDesc2(BlockID id, const char* name, int localName, ClassDesc2* classDesc, int blockFlags,
                                 int reference, int dialogTemplate, int rolloutTitle, int filter, int rollup,
                                 ParamMap2UserDlgProc* proc, std::vector<ParamDef> definitions)
    : ID(id),
      internalName(name),
      localNameStringId(localName),
      cd(classDesc),
      flags(blockFlags),
      refNumber(reference),
      dialogTemplateId(dialogTemplate),
      rolloutTitleStringId(rolloutTitle),
      filterMask(filter),
      rollupFlags(rollup),
      dlgProc(proc),
      params(std::move(definitions)) {
  // Runs once params is filled. The raw this is handed over, so the object must stay at one
  // address, and cd must outlive it for the destructor's call.
  if (cd != nullptr) cd->AddParamBlockDesc(this);
}

ParamBlockDesc2::~ParamBlockDesc2() {
  if (cd != nullptr) cd->RemoveParamBlockDesc(this);
}

// The pointer leads into params; an unknown ID gives nullptr.
const ParamDef* ParamBlockDesc2::GetParamDef(ParamID id) const {
  const int index = IDtoIndex(id);
  return index >= 0 ? &params[static_cast<std::size_t>(index)] : nullptr;
}

int ParamBlockDesc2::IDtoIndex(ParamID id) const {
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (params[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

ParamID ParamBlockDesc2::IndextoID(int index) const {
  if (index < 0 || index >= Count()) return -1;
  return params[static_cast<std::size_t>(index)].id;
}

ParamID ParamBlockDesc2::NameToID(const char* name) const {
  if (name == nullptr) return -1;
  for (const ParamDef& def : params) {
    if (def.internalName != nullptr && std::strcmp(def.internalName, name) == 0) return def.id;
  }
  return -1;
}

void ParamBlockDesc2::InvalidateUI(ParamID id, int tabIndex) {
  (void)tabIndex;
  // An unknown ID stops here and refreshes nothing.
  if (IDtoIndex(id) < 0) return;
  InvalidateMapsOfDesc(this, id, false);
}

void ParamBlockDesc2::InvalidateUI() { InvalidateMapsOfDesc(this, -1, true); }
