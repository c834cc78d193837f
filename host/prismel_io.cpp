// The map's own part of a scene file: one chunk holding the host's common map header. The block, the
// texture output and the sub-maps are stored by the host as the map's references.

#include "host/prismel.h"

#include "sdk/scene_io.h"

namespace {

constexpr USHORT kMtlBaseHeaderChunk = 0x4000;

}  // namespace

IOResult Prismel::Save(ISave* isave) {
  isave->BeginChunk(kMtlBaseHeaderChunk);
  const IOResult result = MtlBase::Save(isave);
  if (result != IO_OK) return result;
  isave->EndChunk();
  return IO_OK;
}

IOResult Prismel::Load(ILoad* iload) {
  for (;;) {
    const IOResult opened = iload->OpenChunk();
    if (opened == IO_END) return IO_OK;
    // A chunk that cannot be opened is a damaged file, not the end of the map's data.
    if (opened != IO_OK) return opened;
    IOResult result = IO_OK;
    if (iload->CurChunkID() == kMtlBaseHeaderChunk) result = MtlBase::Load(iload);
    iload->CloseChunk();
    if (result != IO_OK) return result;
  }
}
