/*
 * Common behaviour of materials and maps: saving, loading and cloning the name and flags, and
 * default answers for sub-map names, validity and mono shading. Save writes one chunk per value
 * and Load picks them out by chunk id, so their order does not matter.
 */
#include "sdk/mtl_base.h"

#include "sdk/scene_io.h"
#include "sdk/texmap.h"

MSTR ISubMap::GetSubTexmapTVName(int i) {
  MSTR name = GetSubTexmapSlotName(i);
  // The number shown counts from 1: an unnamed slot 0 becomes "Map #1".
  if (name.empty()) name = "Map #" + std::to_string(i + 1);
  return name;
}

IOResult MtlBase::Save(ISave* isave) {
  isave->BeginChunk(MTLBASE_NAME_CHUNK);
  const IOResult nameResult = isave->WriteString(name);
  isave->EndChunk();
  // Tested only after EndChunk, so a failed write does not leave the chunk open.
  if (nameResult != IO_OK) return nameResult;
  isave->BeginChunk(MTLBASE_FLAGS_CHUNK);
  const IOResult flagsResult = isave->WriteUInt32(static_cast<std::uint32_t>(mtlFlags));
  isave->EndChunk();
  return flagsResult;
}

IOResult MtlBase::Load(ILoad* iload) {
  return iload->ReadChunks([&](USHORT id) {
    switch (id) {
      case MTLBASE_NAME_CHUNK:
        return iload->ReadString(name);
      case MTLBASE_FLAGS_CHUNK: {
        std::uint32_t flags = 0;
        const IOResult result = iload->ReadUInt32(flags);
        // A failed read leaves the previous flags in place.
        if (result == IO_OK) mtlFlags = flags;
        return result;
      }
      default:
        return IO_OK;
    }
  });
}

MtlBase& MtlBase::operator=(const MtlBase& from) {
  if (this != &from) {
    name = from.name;
    mtlFlags = from.mtlFlags;
  }
  return *this;
}

void MtlBase::BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) {
  ReferenceTarget::BaseClone(from, to, remap);
  auto* source = dynamic_cast<MtlBase*>(from);
  auto* copy = dynamic_cast<MtlBase*>(to);
  // Both sides must be a MtlBase; otherwise only the base class's cloning takes place.
  if (source != nullptr && copy != nullptr && source != copy) *copy = *source;
}

Interval MtlBase::Validity(TimeValue t) {
  Interval valid = FOREVER;
  Update(t, valid);
  return valid;
}

void* MtlBase::GetInterface(ULONG id) {
  // The cast must come before the conversion to void*, since the ISubMap part may lie at a
  // different address than the object.
  if (id == I_SUBMAP) return static_cast<ISubMap*>(this);
  return ReferenceTarget::GetInterface(id);
}

float Texmap::EvalMono(ShadeContext& sc) {
  const AColor c = EvalColor(sc);
  return (c.r + c.g + c.b) / 3.0f;
}
