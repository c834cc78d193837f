/*
 * Keeps two records of every reference in step: the maker's slot list and the target's list of
 * (maker, slot) pairs. ReplaceReference changes both while objects are alive, and the two
 * destructors take them apart from either end. A target's lifetime is counted by its dependent
 * entries, so releasing the last one normally deletes it through DeleteThis. Notification travels
 * the other way, from a target to its direct dependents. Cloning goes through a RemapDir, which
 * maps each original to its clone.
 */
#include "sdk/reference.h"

#include <algorithm>
#include <unordered_set>

#include "sdk/panel_registry.h"

ReferenceMaker::~ReferenceMaker() {
  // In place, slot by slot: a target deleted on the way clears its slot here through the dependents' record.
  for (std::size_t i = 0; i < hostRefs.size(); ++i) {
    ReferenceTarget* target = hostRefs[i];
    if (target == nullptr) continue;
    // The slot is emptied before RemoveDependent and DeleteThis run, so the target's destructor
    // cannot find itself here and call back into this half-destroyed maker.
    hostRefs[i] = nullptr;
    target->RemoveDependent(this, static_cast<int>(i));
    // With one target in slots 0 and 2, the entry for slot 2 keeps it alive at the first pass and
    // it is deleted at the second.
    if (target != this && target->dependents.empty()) target->DeleteThis();
  }
}

ReferenceTarget* ReferenceMaker::GetReference(int i) { return HostReference(i); }

bool ReferenceMaker::DependsOn(const ReferenceMaker* maker) const {
  // Over the host's record, each object once: shared targets make the graph a DAG, not a tree.
  std::vector<const ReferenceMaker*> pending{this};
  std::unordered_set<const ReferenceMaker*> seen{this};
  while (!pending.empty()) {
    const ReferenceMaker* at = pending.back();
    pending.pop_back();
    if (at == maker) return true;
    for (const ReferenceTarget* target : at->hostRefs) {
      if (target != nullptr && seen.insert(target).second) pending.push_back(target);
    }
  }
  return false;
}

ReferenceTarget* ReferenceMaker::HostReference(int which) const {
  if (which < 0 || static_cast<std::size_t>(which) >= hostRefs.size()) return nullptr;
  return hostRefs[static_cast<std::size_t>(which)];
}

RefResult ReferenceMaker::ReplaceReference(int which, ReferenceTarget* newTarget, BOOL delOld) {
  if (which < 0 || which >= NumRefs()) return REF_FAIL;
  // A loop would make every walk over the graph endless, teardown included.
  if (newTarget != nullptr && newTarget->DependsOn(this)) return REF_FAIL;
  const auto slot = static_cast<std::size_t>(which);
  // The record grows on demand: filling slot 3 of an empty record gives four slots, the first
  // three null. It may therefore stay shorter than NumRefs().
  if (slot >= hostRefs.size()) hostRefs.resize(slot + 1, nullptr);
  ReferenceTarget* old = hostRefs[slot];
  if (old == newTarget) {
    SetReference(which, newTarget);
    return REF_SUCCEED;
  }
  hostRefs[slot] = newTarget;
  // The new target gains its entry before the old one is released. If only the old target held the
  // new one, deleting the old first would take the new one with it.
  if (newTarget != nullptr) newTarget->AddDependent(this, which);
  SetReference(which, newTarget);
  if (old != nullptr) {
    old->RemoveDependent(this, which);
    if (delOld && old->dependents.empty()) old->DeleteThis();
  }
  return REF_SUCCEED;
}

RefResult ReferenceMaker::DeleteReference(int which) { return ReplaceReference(which, nullptr, TRUE); }

ReferenceTarget::~ReferenceTarget() {
  ForgetTargetInOpenMaps(this);
  while (!dependents.empty()) {
    const auto [maker, index] = dependents.back();
    // The entry goes before SetReference is called, so the loop ends even if the maker changes its
    // references there.
    dependents.pop_back();
    const auto slot = static_cast<std::size_t>(index);
    if (slot < maker->hostRefs.size() && maker->hostRefs[slot] == this) {
      maker->hostRefs[slot] = nullptr;
      maker->SetReference(index, nullptr);
    }
  }
}

RefResult ReferenceTarget::NotifyDependents(const Interval& changeInt, PartID partID, RefMessage message) {
  // A dependent may change its references while it handles the message, so each is checked before it is called.
  std::vector<ReferenceMaker*> makers;
  for (const auto& [maker, index] : dependents) {
    (void)index;
    // A maker that holds this target in several slots gets one message.
    if (std::find(makers.begin(), makers.end(), maker) == makers.end()) makers.push_back(maker);
  }
  for (ReferenceMaker* maker : makers) {
    // The pointer is only compared here. A maker deleted by an earlier handler has removed its
    // entries, so it is skipped without being touched.
    const bool stillDependent = std::any_of(dependents.begin(), dependents.end(),
                                            [maker](const auto& entry) { return entry.first == maker; });
    if (!stillDependent) continue;
    // A fresh copy for each maker, because NotifyRefChanged takes the part by reference and could
    // change what the next maker sees.
    PartID part = partID;
    maker->NotifyRefChanged(changeInt, this, part, message);
  }
  return REF_SUCCEED;
}

ReferenceMaker* ReferenceTarget::GetDependent(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= dependents.size()) return nullptr;
  return dependents[static_cast<std::size_t>(i)].first;
}

void ReferenceTarget::AddDependent(ReferenceMaker* maker, int index) {
  dependents.emplace_back(maker, index);
  RefAdded(maker);
}

void ReferenceTarget::RemoveDependent(ReferenceMaker* maker, int index) {
  auto found = std::find(dependents.begin(), dependents.end(), std::make_pair(maker, index));
  if (found == dependents.end()) return;
  dependents.erase(found);
  RefDeleted(maker);
}

ReferenceTarget* RemapDir::CloneRef(ReferenceTarget* old) {
  if (old == nullptr) return nullptr;
  if (ReferenceTarget* done = FindMapping(old)) return done;
  ReferenceTarget* clone = old->Clone(*this);
  // The mapping is stored only after Clone returns, and a null result is not stored, so a later
  // request for the same object calls Clone again.
  if (clone != nullptr) clones[old] = clone;
  return clone;
}

ReferenceTarget* RemapDir::FindMapping(ReferenceTarget* old) const {
  auto found = clones.find(old);
  return found != clones.end() ? found->second : nullptr;
}

void RemapDir::AddEntry(ReferenceTarget* old, ReferenceTarget* clone) { clones[old] = clone; }

RemapDir* NewRemapDir() { return new RemapDir(); }

ReferenceTarget* CloneRefHierarchy(ReferenceTarget* root) {
  RemapDir remap;
  return remap.CloneRef(root);
}
