#pragma once
// The common part of materials and maps: name, the common map header, requirements, update and panels,
// and the sub-map interface.

#include "sdk/param_dlg.h"
#include "sdk/reference.h"

class Texmap;

constexpr ULONG I_SUBMAP = 0x1150;

constexpr int MAPSLOT_TEXTURE = 0;
constexpr int MAPSLOT_ENVIRON = 1;

// Chunk IDs of the common map header that MtlBase::Save writes.
constexpr USHORT MTLBASE_NAME_CHUNK = 0x1000;
constexpr USHORT MTLBASE_FLAGS_CHUNK = 0x1001;
// The chunk in which the host's own map classes keep their common map header.
constexpr USHORT STAND_IN_MAP_HEADER_CHUNK = 0x2400;

class ISubMap {
 public:
  virtual ~ISubMap() = default;
  virtual int NumSubTexmaps() { return 0; }
  virtual Texmap* GetSubTexmap(int) { return nullptr; }
  virtual void SetSubTexmap(int, Texmap*) {}
  virtual MSTR GetSubTexmapSlotName(int) { return MSTR(); }
  // The slot name, or "Map #N" (N = i + 1) when the slot has no name.
  virtual MSTR GetSubTexmapTVName(int i);
  virtual int SubTexmapOn(int) { return 1; }
  virtual int MapSlotType(int) { return MAPSLOT_TEXTURE; }
  virtual ReferenceTarget* GetRefTarget() = 0;
  virtual BOOL SetDlgThing(ParamDlg*) { return FALSE; }
};

class MtlBase : public ReferenceTarget, public ISubMap {
 public:
  MtlBase() = default;

  MSTR GetName() const { return name; }
  void SetName(const MSTR& newName) { name = newName; }
  ULONG GetMtlFlags() const { return mtlFlags; }
  void SetMtlFlags(ULONG flags) { mtlFlags = flags; }

  // The common map header, in sub-chunks of the caller's chunk: the name and the flags. Load skips unknown chunks.
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  // Copies the common part (name, flags); never the references, which belong to the host's record.
  MtlBase& operator=(const MtlBase& from);
  void BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) override;

  virtual ULONG Requirements(int subMtlNum) { return LocalRequirements(subMtlNum); }
  virtual ULONG LocalRequirements(int) { return 0; }
  virtual void Update(TimeValue, Interval&) {}
  virtual void Reset() {}
  // Default: an Update(t, FOREVER) and the interval it leaves.
  virtual Interval Validity(TimeValue t);
  virtual ParamDlg* CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) {
    (void)hwMtlEdit;
    (void)imp;
    return nullptr;
  }

  void* GetInterface(ULONG id) override;
  ReferenceTarget* GetRefTarget() override { return this; }

 private:
  MSTR name;
  ULONG mtlFlags = 0;
};
