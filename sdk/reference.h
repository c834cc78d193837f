#pragma once
// The host's class tree root and its reference system: makers hold targets, targets know their dependents, and
// the host keeps its own record of every maker's references for teardown, saving, loading and cloning.

#include <cstddef>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "sdk/max_types.h"

class IParamBlock2;
class ISave;
class ILoad;
class ReferenceTarget;
class RemapDir;

// Objects of the host's class tree live on the host heap, which counts them.
class MaxHeapOperators {
 public:
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* pointer) noexcept;
  static void operator delete(void* pointer, const std::nothrow_t&) noexcept;
};

// Test hook: how many objects allocated through MaxHeapOperators are alive.
long HostHeapLiveObjects();
// Test hook: the next `allowed` host-heap allocations succeed and every one after them fails (std::bad_alloc, or
// nullptr from the nothrow form) until StopFailingHostAllocations.
void FailHostAllocationsAfter(long allowed);
void StopFailingHostAllocations();

class Animatable : public MaxHeapOperators {
 public:
  Animatable() = default;
  Animatable(const Animatable&) = delete;
  Animatable& operator=(const Animatable&) = delete;
  virtual ~Animatable() = default;

  virtual void DeleteThis() { delete this; }

  virtual int NumSubs() { return 0; }
  virtual Animatable* SubAnim(int) { return nullptr; }
  virtual MSTR SubAnimName(int) { return MSTR(); }
  virtual int SubNumToRefNum(int subNum) { return subNum; }

  virtual SClass_ID SuperClassID() { return 0; }
  virtual Class_ID ClassID() { return Class_ID(); }
  virtual void GetClassName(MSTR& name) { name.clear(); }

  virtual int NumParamBlocks() { return 0; }
  virtual IParamBlock2* GetParamBlock(int) { return nullptr; }
  virtual IParamBlock2* GetParamBlockByID(BlockID) { return nullptr; }

  virtual void* GetInterface(ULONG) { return nullptr; }
};

class ReferenceMaker : public Animatable {
 public:
  ReferenceMaker() = default;
  // Drops every reference in the host's record (no virtual calls) and deletes targets left without dependents.
  ~ReferenceMaker() override;

  virtual int NumRefs() { return 0; }
  // Default: the host's record of reference i.
  virtual ReferenceTarget* GetReference(int i);
  // The maker stores the target in its own member; the host's record is already up to date when this runs.
  virtual void SetReference(int, ReferenceTarget*) {}

  virtual RefResult NotifyRefChanged(const Interval& changeInt, ReferenceTarget* hTarget, PartID& partID,
                                     RefMessage message) {
    (void)changeInt;
    (void)hTarget;
    (void)partID;
    (void)message;
    return REF_SUCCEED;
  }

  virtual IOResult Save(ISave*) { return IO_OK; }
  virtual IOResult Load(ILoad*) { return IO_OK; }

  // Records newTarget as reference `which`, calls SetReference, then releases the old target; with delOld an old
  // target left without dependents is deleted through DeleteThis. REF_FAIL (and nothing changes) for a slot
  // outside 0..NumRefs()-1 or a target that is this maker or already depends on it, directly or through others.
  RefResult ReplaceReference(int which, ReferenceTarget* newTarget, BOOL delOld = TRUE);
  RefResult DeleteReference(int which);

  // The host's record: reference `which` as the host knows it, and how many slots the record has.
  ReferenceTarget* HostReference(int which) const;
  int HostReferenceCount() const { return static_cast<int>(hostRefs.size()); }
  // True when this is `maker` or reaches it through the host's record of references.
  bool DependsOn(const ReferenceMaker* maker) const;

 private:
  friend class ReferenceTarget;
  std::vector<ReferenceTarget*> hostRefs;
};

class ReferenceTarget : public ReferenceMaker {
 public:
  ReferenceTarget() = default;
  // Clears every dependent's reference to this target (their SetReference(i, nullptr)).
  ~ReferenceTarget() override;

  // Sends the message to every dependent's NotifyRefChanged; not passed further up.
  RefResult NotifyDependents(const Interval& changeInt, PartID partID, RefMessage message);

  virtual ReferenceTarget* Clone(RemapDir& remap) {
    (void)remap;
    return nullptr;
  }
  virtual void BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) {
    (void)from;
    (void)to;
    (void)remap;
  }

  int NumDependents() const { return static_cast<int>(dependents.size()); }
  ReferenceMaker* GetDependent(int i) const;

  // Told when a maker starts or stops referring to this target (once per reference slot).
  virtual void RefAdded(ReferenceMaker*) {}
  virtual void RefDeleted(ReferenceMaker*) {}

 private:
  friend class ReferenceMaker;
  void AddDependent(ReferenceMaker* maker, int index);
  void RemoveDependent(ReferenceMaker* maker, int index);
  std::vector<std::pair<ReferenceMaker*, int>> dependents;
};

// One clone operation's memory of what it cloned, so a target reached twice is cloned once.
class RemapDir {
 public:
  RemapDir() = default;
  RemapDir(const RemapDir&) = delete;
  RemapDir& operator=(const RemapDir&) = delete;
  virtual ~RemapDir() = default;

  ReferenceTarget* CloneRef(ReferenceTarget* old);
  // The clone made of `old` in this operation, or nullptr.
  ReferenceTarget* FindMapping(ReferenceTarget* old) const;
  void AddEntry(ReferenceTarget* old, ReferenceTarget* clone);
  void DeleteThis() { delete this; }

 private:
  std::map<ReferenceTarget*, ReferenceTarget*> clones;
};

RemapDir* NewRemapDir();
ReferenceTarget* CloneRefHierarchy(ReferenceTarget* root);
