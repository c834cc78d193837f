// Writing scene files: every object the root reaches, once each, with its class, its references by index, the
// values and keys of parameter blocks, and its own Save data.
#include <algorithm>
#include <cstdio>

#include "sdk/class_desc.h"
#include "sdk/exclusive_file.h"
#include "sdk/param_block.h"
#include "sdk/scene_format.h"
#include "sdk/scene_io.h"

using namespace scene_format;

namespace {

// An object's position in this list is the index the file uses for it, so the order must not
// change once writing has begun.
struct SaveGraph {
  std::vector<ReferenceTarget*> objects;
  // Gives -1 for a null pointer or an object outside the graph, and that value goes into the file
  // as the mark for no stored object. The search is linear, so saving cost grows with the square
  // of the object count.
  int IndexOf(ReferenceTarget* target) const {
    auto found = std::find(objects.begin(), objects.end(), target);
    return found != objects.end() ? static_cast<int>(found - objects.begin()) : -1;
  }
};

// Every object reachable from the root through the host's records, each once, the root first.
SaveGraph CollectGraph(ReferenceTarget* root) {
  // A depth-first walk with its own stack instead of recursion, so a long reference chain cannot
  // exhaust the call stack.
  SaveGraph graph;
  std::vector<ReferenceTarget*> pending{root};
  while (!pending.empty()) {
    ReferenceTarget* at = pending.back();
    pending.pop_back();
    // An object can be pending several times before its first visit. Testing here, not when
    // pushing, stores shared objects once and ends reference cycles.
    if (graph.IndexOf(at) >= 0) continue;
    graph.objects.push_back(at);
    // Pushing in reverse makes reference 0 come off the stack first. A root with references A and
    // B gives root, A, whatever A newly reaches, then B.
    for (int i = at->HostReferenceCount() - 1; i >= 0; --i) {
      if (ReferenceTarget* target = at->HostReference(i)) pending.push_back(target);
    }
  }
  return graph;
}

IOResult SaveBlock(ISave& isave, IParamBlock2* block, const SaveGraph& graph) {
  ParamBlockDesc2* desc = block->GetDesc();
  // Tested before any chunk is opened, so this return leaves the chunk nesting as it was.
  if (desc == nullptr || desc->cd == nullptr) return IO_ERROR;
  isave.BeginChunk(kBlockChunk);
  IOResult result = isave.WriteUInt32(static_cast<std::uint32_t>(desc->cd->SuperClassID()));
  if (result == IO_OK) result = isave.WriteUInt32(static_cast<std::uint32_t>(desc->cd->ClassID().PartA()));
  if (result == IO_OK) result = isave.WriteUInt32(static_cast<std::uint32_t>(desc->cd->ClassID().PartB()));
  if (result == IO_OK) result = isave.WriteInt32(desc->ID);
  ReferenceMaker* owner = block->GetOwner();
  // An owner that is null, not a ReferenceTarget or not reached from the root is written as -1.
  if (result == IO_OK) result = isave.WriteInt32(graph.IndexOf(dynamic_cast<ReferenceTarget*>(owner)));
  for (int index = 0; index < desc->Count() && result == IO_OK; ++index) {
    const ParamDef& def = desc->GetParamDefByIndex(index);
    if (IsReferenceType(def.type)) continue;  // held as references, stored with them
    const IParamBlock2::StoredValue* stored = block->GetStoredValue(def.id);
    isave.BeginChunk(kParamChunk);
    result = isave.WriteInt32(def.id);
    if (result == IO_OK) result = isave.WriteUInt32(static_cast<std::uint32_t>(def.type));
    // Floats, integer and keys are written whatever the parameter's type, so every parameter chunk
    // has the same layout.
    for (float f : stored->f) {
      if (result == IO_OK) result = isave.WriteFloat(f);
    }
    if (result == IO_OK) result = isave.WriteInt32(stored->i);
    // The count precedes the keys so that a reader knows how many follow.
    if (result == IO_OK) result = isave.WriteUInt32(static_cast<std::uint32_t>(stored->keys.size()));
    for (const IParamBlock2::Key& key : stored->keys) {
      if (result == IO_OK) result = isave.WriteInt32(key.time);
      for (float f : key.v) {
        if (result == IO_OK) result = isave.WriteFloat(f);
      }
    }
    // Reached after a failed write too, which keeps each BeginChunk paired with its EndChunk.
    isave.EndChunk();
  }
  isave.EndChunk();
  return result;
}

IOResult SaveObject(ISave& isave, ReferenceTarget* object, const SaveGraph& graph, std::string* error) {
  isave.BeginChunk(kObjectChunk);
  isave.BeginChunk(kClassChunk);
  const Class_ID id = object->ClassID();
  IOResult result = isave.WriteUInt32(static_cast<std::uint32_t>(object->SuperClassID()));
  if (result == IO_OK) result = isave.WriteUInt32(static_cast<std::uint32_t>(id.PartA()));
  if (result == IO_OK) result = isave.WriteUInt32(static_cast<std::uint32_t>(id.PartB()));
  isave.EndChunk();
  isave.BeginChunk(kReferencesChunk);
  if (result == IO_OK) result = isave.WriteUInt32(static_cast<std::uint32_t>(object->HostReferenceCount()));
  for (int i = 0; i < object->HostReferenceCount() && result == IO_OK; ++i) {
    // Empty slots are written as -1, not skipped, so each reference keeps its slot number.
    result = isave.WriteInt32(graph.IndexOf(object->HostReference(i)));
  }
  isave.EndChunk();
  if (result == IO_OK) {
    if (auto* block = dynamic_cast<IParamBlock2*>(object)) {
      result = SaveBlock(isave, block, graph);
      if (result != IO_OK) SetError(error, "a parameter block has no class description to save it by");
    }
  }
  if (result == IO_OK) {
    isave.BeginChunk(kDataChunk);
    // Taken with the data chunk already open, so a balanced Save returns to exactly this depth.
    const int depth = isave.OpenChunkDepth();
    result = object->Save(&isave);
    // A Save that leaves the nesting changed counts as failed even if it reported success. Chunks
    // it left open are closed below before the data chunk itself.
    if (result == IO_OK && isave.OpenChunkDepth() != depth) result = IO_ERROR;
    while (isave.OpenChunkDepth() > depth) isave.EndChunk();
    isave.EndChunk();
    if (result != IO_OK) {
      MSTR name;
      object->GetClassName(name);
      SetError(error, "object '" + name + "' could not save its data");
    }
  }
  isave.EndChunk();
  return result;
}

}  // namespace

// Builds the whole file image in memory: a fixed-size header, then the object chunks and the root
// chunk. The caller's bytes are not touched until every object has been saved.
IOResult SaveSceneToBytes(ReferenceTarget* root, std::vector<unsigned char>& bytes, std::string* error) {
  if (root == nullptr) {
    SetError(error, "there is no scene to save");
    return IO_ERROR;
  }
  const SaveGraph graph = CollectGraph(root);
  ISave isave;
  for (ReferenceTarget* object : graph.objects) {
    if (SaveObject(isave, object, graph, error) != IO_OK) return IO_ERROR;
  }
  isave.BeginChunk(kRootChunk);
  // CollectGraph puts the root first, so its index is 0.
  isave.WriteInt32(0);
  isave.EndChunk();
  const std::vector<unsigned char>& payload = isave.Bytes();
  // The header is zero-filled first, so any header byte the fields below do not cover is zero.
  bytes.assign(kHeaderSize, 0);
  std::copy(kMagic.begin(), kMagic.end(), bytes.begin());
  PutLittleEndian(bytes.data() + kVersionOffset, kVersion, 4);
  PutLittleEndian(bytes.data() + kLengthOffset, payload.size(), 8);
  // Length and checksum cover the payload alone, not the header.
  PutLittleEndian(bytes.data() + kChecksumOffset, Crc32(payload.data(), payload.size()), 4);
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return IO_OK;
}

IOResult SaveScene(const std::string& path, ReferenceTarget* root) { return SaveScene(path, root, nullptr); }

IOResult SaveScene(const std::string& path, ReferenceTarget* root, std::string* error) {
  std::string name, reason;
  const HeldFolder folder = HeldFolder::OpenParentOf(path, &name, &reason);
  if (!folder.Valid()) {
    SetError(error, "cannot write scene " + path + ": " + reason);
    return IO_ERROR;
  }
  // The file is addressed by its name inside the held folder; the full path goes along only for
  // error messages.
  return SaveSceneAt(folder, name, root, error, path);
}

// The scene is serialized before the file writer is created, so an object that fails to save ends
// the call with no writing begun. Only Commit receives errorNumber, so earlier failures leave it
// as the caller set it.
IOResult SaveSceneAt(const HeldFolder& folder, const std::string& name, ReferenceTarget* root, std::string* error,
                     const std::string& shownName, bool replace, int* errorNumber) {
  const std::string& shown = shownName.empty() ? name : shownName;
  std::vector<unsigned char> bytes;
  std::string reason;
  if (SaveSceneToBytes(root, bytes, &reason) != IO_OK) {
    SetError(error, "cannot save scene " + shown + ": " + reason);
    return IO_ERROR;
  }
  ExclusiveFileWrite file(folder, name);
  // Commit runs only after every byte was written, since the first failure short-circuits the
  // condition.
  if (!file.WriteAll(bytes.data(), bytes.size()) || !file.Commit(replace, errorNumber)) {
    SetError(error, "cannot write scene " + shown + ": " + file.Error());
    return IO_ERROR;
  }
  return IO_OK;
}
