/*
 * Keeps one process-wide list of open parameter maps behind a mutex, so a block or description can
 * refresh or detach the panels showing it. The functions that call into maps walk a copy from
 * SnapshotOpenMaps, so the lock is free while map methods run and those may register or unregister
 * maps themselves. The list keeps registration order, which the search for a block's map uses.
 */
#include "sdk/panel_registry.h"

#include <algorithm>
#include <mutex>

namespace {

struct OpenMaps {
  std::mutex mutex;
  std::vector<IParamMap2*> maps;
};

OpenMaps& TheOpenMaps() {
  static OpenMaps open;
  return open;
}

}  // namespace

std::vector<IParamMap2*> SnapshotOpenMaps() {
  OpenMaps& open = TheOpenMaps();
  std::lock_guard lock(open.mutex);
  return open.maps;
}

void RegisterOpenMap(IParamMap2* map) {
  OpenMaps& open = TheOpenMaps();
  std::lock_guard lock(open.mutex);
  open.maps.push_back(map);
}

void UnregisterOpenMap(IParamMap2* map) {
  OpenMaps& open = TheOpenMaps();
  std::lock_guard lock(open.mutex);
  open.maps.erase(std::remove(open.maps.begin(), open.maps.end(), map), open.maps.end());
}

bool IsOpenMap(IParamMap2* map) {
  OpenMaps& open = TheOpenMaps();
  std::lock_guard lock(open.mutex);
  return std::find(open.maps.begin(), open.maps.end(), map) != open.maps.end();
}

int OpenParamMapCount() {
  OpenMaps& open = TheOpenMaps();
  std::lock_guard lock(open.mutex);
  return static_cast<int>(open.maps.size());
}

void InvalidateMapsOfDesc(ParamBlockDesc2* desc, ParamID id, bool allParams) {
  // A refresh may close no panel, but each map is checked again in case a procedure did.
  for (IParamMap2* map : SnapshotOpenMaps()) {
    // IsOpenMap comes first because an earlier refresh may have closed this map, and its pointer
    // must not be used then.
    if (!IsOpenMap(map) || map->GetParamBlock() == nullptr || map->GetDesc() != desc) continue;
    if (allParams) {
      map->Invalidate();
    } else {
      map->Invalidate(id);
    }
  }
}

void InvalidateMapsOfBlock(IParamBlock2* block) {
  for (IParamMap2* map : SnapshotOpenMaps()) {
    if (IsOpenMap(map) && map->GetParamBlock() == block) map->Invalidate();
  }
}

void DetachMapsOfBlock(IParamBlock2* block) {
  for (IParamMap2* map : SnapshotOpenMaps()) {
    if (map->GetParamBlock() == block) map->SetParamBlock(nullptr);
  }
}

IParamMap2* FindMapOfBlock(IParamBlock2* block) {
  const std::vector<IParamMap2*> maps = SnapshotOpenMaps();
  // Walks backwards so that, of several maps on the same block, the one registered last wins.
  for (auto it = maps.rbegin(); it != maps.rend(); ++it) {
    if ((*it)->GetParamBlock() == block) return *it;
  }
  return nullptr;
}
