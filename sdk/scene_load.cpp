// Reading scene files: the header is checked, the chunks are parsed into records, the object graph is validated,
// and only then are objects made; any failure frees everything made so far.
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "sdk/class_desc.h"
#include "sdk/class_directory.h"
#include "sdk/param_block.h"
#include "sdk/scene_format.h"
#include "sdk/scene_io.h"
#include "sdk/texmap.h"

using namespace scene_format;

namespace {

// The type stays the raw number from the file until RestoreBlockValues compares it with the
// description, so an unknown type is passed over there and does not fail the parse.
struct ParamRecord {
  ParamID id = 0;
  std::uint32_t type = 0;
  IParamBlock2::StoredValue value;
};

// One parsed object chunk. Its position in SceneRecord::objects is the index by which references,
// block owners and the root name it. The description fields, block ID, owner and parameters count
// only when isBlock is set.
struct ObjectRecord {
  bool haveClass = false;
  std::uint32_t superClass = 0, classA = 0, classB = 0;
  std::vector<int> references;
  bool isBlock = false;
  std::uint32_t descSuperClass = 0, descA = 0, descB = 0;
  int blockId = 0;
  int ownerIndex = -1;
  std::vector<ParamRecord> params;
  // Points into the caller's payload, so those bytes must stay in place until BuildScene has run
  // the object's Load.
  const unsigned char* data = nullptr;
  std::size_t dataSize = 0;
};

struct SceneRecord {
  std::vector<ObjectRecord> objects;
  int root = -1;
};

// Carries a one-line reason from parsing, validation or building up to LoadSceneFromBytes, which
// turns it into IO_ERROR.
class LoadFailure {
 public:
  explicit LoadFailure(std::string message) : message(std::move(message)) {}
  std::string message;
};

void Check(bool ok, const char* message) {
  if (!ok) throw LoadFailure(message);
}

// IO_END fails here as well, so the chunk loops test for it before they call this.
void Expect(IOResult result) { Check(result == IO_OK, "the file is truncated or corrupt"); }

ParamRecord ReadParam(ILoad& iload) {
  ParamRecord param;
  std::int32_t id = 0, i = 0;
  std::uint32_t keyCount = 0;
  Expect(iload.ReadInt32(id));
  // The ID is held to the signed 16-bit range while still 32 bits wide, so the cast below cannot
  // fold an outside value onto another ID.
  Check(id >= -32768 && id <= 32767, "a parameter ID is out of range");
  param.id = static_cast<ParamID>(id);
  Expect(iload.ReadUInt32(param.type));
  for (float& f : param.value.f) Expect(iload.ReadFloat(f));
  Expect(iload.ReadInt32(i));
  param.value.i = i;
  Expect(iload.ReadUInt32(keyCount));
  // A key is a time and three floats, 16 bytes. With 40 bytes left in the chunk at most 2 keys
  // pass the check, which comes before the resize so that a damaged count cannot ask for a huge
  // allocation.
  constexpr std::size_t kKeySize = 4 + 3 * 4;
  Check(keyCount <= iload.Remaining() / kKeySize, "a parameter claims more keys than the file holds");
  param.value.keys.resize(keyCount);
  for (IParamBlock2::Key& key : param.value.keys) {
    Expect(iload.ReadInt32(key.time));
    for (float& f : key.v) Expect(iload.ReadFloat(f));
  }
  return param;
}

void ReadBlock(ILoad& iload, ObjectRecord& object) {
  object.isBlock = true;
  std::int32_t blockId = 0, owner = 0;
  Expect(iload.ReadUInt32(object.descSuperClass));
  Expect(iload.ReadUInt32(object.descA));
  Expect(iload.ReadUInt32(object.descB));
  Expect(iload.ReadInt32(blockId));
  Expect(iload.ReadInt32(owner));
  object.blockId = blockId;
  object.ownerIndex = owner;
  // The fixed fields come first, then one nested chunk per parameter. Closing a chunk skips what
  // was not read, so chunks with other IDs are passed over.
  for (;;) {
    const IOResult opened = iload.OpenChunk();
    if (opened == IO_END) break;
    Expect(opened);
    if (iload.CurChunkID() == kParamChunk) object.params.push_back(ReadParam(iload));
    Expect(iload.CloseChunk());
  }
}

// Child chunks may come in any order, and unknown ones are skipped. A repeated class or references
// chunk replaces the values of the earlier one.
ObjectRecord ReadObject(ILoad& iload, const unsigned char* payload) {
  ObjectRecord object;
  bool haveReferences = false;
  for (;;) {
    const IOResult opened = iload.OpenChunk();
    if (opened == IO_END) break;
    Expect(opened);
    switch (iload.CurChunkID()) {
      case kClassChunk:
        Expect(iload.ReadUInt32(object.superClass));
        Expect(iload.ReadUInt32(object.classA));
        Expect(iload.ReadUInt32(object.classB));
        object.haveClass = true;
        break;
      case kReferencesChunk: {
        std::uint32_t count = 0;
        Expect(iload.ReadUInt32(count));
        // Each index takes 4 bytes, so 12 bytes left allow at most 3 references; this bounds the
        // resize below.
        Check(count <= iload.Remaining() / 4, "an object claims more references than the file holds");
        object.references.resize(count);
        for (int& reference : object.references) {
          std::int32_t index = 0;
          Expect(iload.ReadInt32(index));
          reference = index;
        }
        haveReferences = true;
        break;
      }
      case kBlockChunk:
        ReadBlock(iload, object);
        break;
      // ReadScene's loader starts at the payload, so its position is an offset from there. Both
      // values must be taken before CloseChunk moves past the data.
      case kDataChunk:
        // The object's own data is read later by its Load, from just these bytes.
        object.data = payload + iload.Position();
        object.dataSize = iload.Remaining();
        break;
      default:
        break;
    }
    Expect(iload.CloseChunk());
  }
  // The references chunk is required even for an object without references, which then holds a
  // count of zero.
  Check(object.haveClass && haveReferences, "an object lacks its class or its references");
  return object;
}

// Objects are numbered by the order of their chunks. The root chunk may come before or after them,
// so its index is tested only in ValidateGraph, once the count is known.
SceneRecord ReadScene(const unsigned char* payload, std::size_t size) {
  SceneRecord scene;
  ILoad iload(payload, size);
  bool haveRoot = false;
  for (;;) {
    const IOResult opened = iload.OpenChunk();
    if (opened == IO_END) break;
    Expect(opened);
    if (iload.CurChunkID() == kObjectChunk) {
      scene.objects.push_back(ReadObject(iload, payload));
    } else if (iload.CurChunkID() == kRootChunk) {
      std::int32_t root = 0;
      Expect(iload.ReadInt32(root));
      scene.root = root;
      haveRoot = true;
    }
    Expect(iload.CloseChunk());
  }
  Check(haveRoot, "the file names no root object");
  return scene;
}

// Indices in range, blocks owned by ordinary objects, everything reached from the root and no cycles: the graph
// must come apart by reference counting whatever happens while it is rebuilt.
void ValidateGraph(const SceneRecord& scene) {
  const int count = static_cast<int>(scene.objects.size());
  // A file without objects fails here too, since no index lies in an empty range.
  Check(scene.root >= 0 && scene.root < count, "the root object's index is out of range");
  for (const ObjectRecord& object : scene.objects) {
    for (int reference : object.references) {
      Check(reference >= -1 && reference < count, "a reference points outside the file's objects");
    }
    if (object.isBlock) {
      Check(object.ownerIndex >= -1 && object.ownerIndex < count, "a parameter block's owner is out of range");
      // BuildScene makes ordinary objects first and blocks second. A block named as owner might
      // not exist yet when MakeBlock looks it up.
      Check(object.ownerIndex < 0 || !scene.objects[static_cast<std::size_t>(object.ownerIndex)].isBlock,
            "a parameter block is owned by another block");
    }
  }
  // A saved graph is exactly what the root reaches; anything else would be freed under the root's feet.
  std::vector<bool> reached(static_cast<std::size_t>(count), false);
  std::vector<int> pending{scene.root};
  // Objects are marked when queued, not when visited, so one that is shared is counted once and
  // the count can be compared with the total.
  reached[static_cast<std::size_t>(scene.root)] = true;
  int reachedCount = 1;
  while (!pending.empty()) {
    const int at = pending.back();
    pending.pop_back();
    for (int target : scene.objects[static_cast<std::size_t>(at)].references) {
      if (target < 0 || reached[static_cast<std::size_t>(target)]) continue;
      reached[static_cast<std::size_t>(target)] = true;
      ++reachedCount;
      pending.push_back(target);
    }
  }
  Check(reachedCount == count, "it holds objects the root does not reach");
  // Iterative depth-first search with three colours.
  std::vector<int> state(static_cast<std::size_t>(count), 0);  // 0 new, 1 on the path, 2 done
  // For 0 to 1 to 2 and back to 0, object 0 is still on the path when 2 names it, and the scene is
  // refused. If 0 names both 1 and 2 and 1 names 2 as well, object 2 is already done at the second
  // meeting, so sharing is allowed.
  for (int start = 0; start < count; ++start) {
    if (state[static_cast<std::size_t>(start)] != 0) continue;
    std::vector<std::pair<int, std::size_t>> path{{start, 0}};
    state[static_cast<std::size_t>(start)] = 1;
    while (!path.empty()) {
      auto& [at, next] = path.back();
      const auto& references = scene.objects[static_cast<std::size_t>(at)].references;
      if (next == references.size()) {
        state[static_cast<std::size_t>(at)] = 2;
        path.pop_back();
        continue;
      }
      // The position moves on before any push, so the search resumes at the following reference.
      // The push may also move the path's storage, after which the two names bound above must not
      // be used.
      const int target = references[next++];
      if (target < 0) continue;
      Check(state[static_cast<std::size_t>(target)] != 1, "the objects refer to each other in a cycle");
      if (state[static_cast<std::size_t>(target)] == 0) {
        state[static_cast<std::size_t>(target)] = 1;
        path.emplace_back(target, 0);
      }
    }
  }
}

// Holds every object made while a scene is rebuilt, so a failure anywhere frees them all by reference counting.
class LoadHolder : public ReferenceMaker {
 public:
  explicit LoadHolder(int count) : count(count) {}
  // One slot per object of the file, with object i in slot i. ReplaceReference refuses slots
  // outside this count.
  int NumRefs() override { return count; }

 private:
  int count;
};

std::string ClassText(std::uint32_t superClass, std::uint32_t a, std::uint32_t b) {
  // The longest text, with three full 8-digit numbers, is 53 characters and a terminator, so it
  // fits.
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "(super class 0x%X, class 0x%08X:0x%08X)", superClass, a, b);
  return buffer;
}

ReferenceTarget* MakeObject(const ObjectRecord& record) {
  ClassDesc* cd = ClassDirectory::Instance().FindClass(record.superClass, Class_ID(record.classA, record.classB));
  if (cd == nullptr) {
    throw LoadFailure("it holds an object of an unknown class " +
                      ClassText(record.superClass, record.classA, record.classB) + "; load its module first");
  }
  void* made = cd->Create(TRUE);
  // The void pointer is read back as an Animatable, so a class's Create must return exactly that
  // pointer type converted to void. The dynamic_cast then finds out whether it is a target.
  auto* animatable = static_cast<Animatable*>(made);
  auto* object = dynamic_cast<ReferenceTarget*>(animatable);
  if (object == nullptr) {
    // An Animatable that is no ReferenceTarget cannot go into the holder, so it has to be deleted
    // here before the throw.
    if (animatable != nullptr) animatable->DeleteThis();
    throw LoadFailure("the class " + ClassText(record.superClass, record.classA, record.classB) +
                      " could not make an object");
  }
  return object;
}

// Finds the description through its class and block ID, then makes the block for its owner. The
// ordinary objects must already be in the list; an owner index of -1 gives a null owner.
IParamBlock2* MakeBlock(const ObjectRecord& record, const std::vector<ReferenceTarget*>& objects) {
  ClassDesc* cd = ClassDirectory::Instance().FindClass(record.descSuperClass, Class_ID(record.descA, record.descB));
  auto* cd2 = dynamic_cast<ClassDesc2*>(cd);
  Check(cd2 != nullptr, "a parameter block belongs to an unknown class; load its module first");
  Check(record.blockId >= -32768 && record.blockId <= 32767, "a parameter block's ID is out of range");
  ParamBlockDesc2* desc = cd2->GetParamBlockDescByID(static_cast<BlockID>(record.blockId));
  Check(desc != nullptr, "a parameter block has no description in its class");
  ReferenceMaker* owner = record.ownerIndex >= 0 ? objects[static_cast<std::size_t>(record.ownerIndex)] : nullptr;
  return CreateParameterBlock2(desc, owner);
}

void RestoreBlockValues(IParamBlock2* block, const ObjectRecord& record) {
  for (const ParamRecord& param : record.params) {
    const ParamDef* def = block->GetDesc()->GetParamDef(param.id);
    // A parameter the description no longer has, or has with another type, keeps its default.
    if (def == nullptr || static_cast<std::uint32_t>(def->type) != param.type) continue;
    Check(block->RestoreStoredValue(param.id, param.value), "a parameter's stored keys are not valid");
  }
}

// What a reference slot may hold: a block where a description of the class puts one, a map where an owner's
// reference parameter is a map, and an object of the same super class as the one the constructor put there.
void CheckReferenceFits(ReferenceTarget* maker, int slot, ReferenceTarget* target) {
  Check(slot < maker->NumRefs(), "an object has more references than its class");
  // What the constructor put in the slot sets the kind expected there. Only the super class is
  // compared, so another class of the same kind may take its place.
  if (ReferenceTarget* existing = maker->HostReference(slot)) {
    Check(existing->SuperClassID() == target->SuperClassID(), "a reference holds an object of the wrong kind");
  }
  auto* block = dynamic_cast<IParamBlock2*>(maker);
  // In a block, reference slot i belongs to the parameter at index i. Parameters marked
  // P_OWNERS_REF are refused because their target sits in a slot of the owner, which the loop
  // further down checks.
  if (block != nullptr) {
    ParamBlockDesc2* desc = block->GetDesc();
    Check(slot < desc->Count(), "a parameter block has more references than parameters");
    const ParamDef& def = desc->GetParamDefByIndex(slot);
    Check(IsReferenceType(def.type) && (def.flags & P_OWNERS_REF) == 0, "a parameter block holds a stray reference");
    Check(def.type != TYPE_TEXMAP || dynamic_cast<Texmap*>(target) != nullptr, "a map parameter holds no map");
    Check(ReferenceParamTakes(def, target), "a reference parameter holds an object of the wrong kind");
    return;
  }
  ClassDesc* cd = ClassDirectory::Instance().FindClass(maker->SuperClassID(), maker->ClassID());
  auto* cd2 = dynamic_cast<ClassDesc2*>(cd);
  // Without a ClassDesc2 there are no block descriptions to compare with, so the checks above are
  // all that apply.
  if (cd2 == nullptr) return;
  for (int d = 0; d < cd2->NumParamBlockDescs(); ++d) {
    ParamBlockDesc2* desc = cd2->GetParamBlockDesc(d);
    if (desc->refNumber == slot) {
      auto* held = dynamic_cast<IParamBlock2*>(target);
      // The descriptions are compared by address, so a block made from another description of the
      // same class does not pass.
      Check(held != nullptr && held->GetDesc() == desc, "a parameter block's slot holds something else");
    }
    for (int p = 0; p < desc->Count(); ++p) {
      const ParamDef& def = desc->GetParamDefByIndex(p);
      if ((def.flags & P_OWNERS_REF) == 0 || def.refNumber != slot) continue;
      Check(def.type != TYPE_TEXMAP || dynamic_cast<Texmap*>(target) != nullptr, "a map slot holds no map");
      Check(ReferenceParamTakes(def, target), "a reference holds an object of the wrong kind");
    }
  }
}

// Rebuilds the graph in four passes: ordinary objects, blocks, references, then owners and each
// object's own data. The order matters, since blocks need their owners and references need both
// ends. The holder keeps an entry on every object until the end, so none is deleted while the
// references are being moved.
ReferenceTarget* BuildScene(const SceneRecord& scene) {
  const int count = static_cast<int>(scene.objects.size());
  auto* holder = new LoadHolder(count);
  std::vector<ReferenceTarget*> objects(static_cast<std::size_t>(count), nullptr);
  try {
    for (int i = 0; i < count; ++i) {
      const ObjectRecord& record = scene.objects[static_cast<std::size_t>(i)];
      if (record.isBlock) continue;
      objects[static_cast<std::size_t>(i)] = MakeObject(record);
      // The holder takes the object as soon as it is made, so a throw from a later step still
      // frees it.
      holder->ReplaceReference(i, objects[static_cast<std::size_t>(i)], FALSE);
    }
    for (int i = 0; i < count; ++i) {
      const ObjectRecord& record = scene.objects[static_cast<std::size_t>(i)];
      if (!record.isBlock) continue;
      IParamBlock2* block = MakeBlock(record, objects);
      objects[static_cast<std::size_t>(i)] = block;
      holder->ReplaceReference(i, block, FALSE);
      RestoreBlockValues(block, record);
    }
    for (int i = 0; i < count; ++i) {
      const ObjectRecord& record = scene.objects[static_cast<std::size_t>(i)];
      ReferenceTarget* maker = objects[static_cast<std::size_t>(i)];
      for (std::size_t slot = 0; slot < record.references.size(); ++slot) {
        const int index = record.references[slot];
        // An empty slot keeps what the constructor put there.
        if (index < 0) continue;
        ReferenceTarget* target = objects[static_cast<std::size_t>(index)];
        CheckReferenceFits(maker, static_cast<int>(slot), target);
        // If a constructor's default object in this slot has no other dependent, it is deleted as
        // it is replaced. Objects from the file survive, because the holder still refers to them.
        Check(maker->ReplaceReference(static_cast<int>(slot), target, TRUE) == REF_SUCCEED,
              "an object refused one of its references");
      }
    }
    // Load runs once all references are in place, but in index order. If object 0 refers to object
    // 1, its Load runs before object 1 has read its own data.
    for (int i = 0; i < count; ++i) {
      const ObjectRecord& record = scene.objects[static_cast<std::size_t>(i)];
      ReferenceTarget* object = objects[static_cast<std::size_t>(i)];
      // The holder is about to be deleted, so no block may keep it as owner. The first other
      // dependent takes over, or the owner stays null if there is none.
      if (auto* block = dynamic_cast<IParamBlock2*>(object); block != nullptr && block->GetOwner() == holder) {
        block->SetOwner(nullptr);
        for (int d = 0; d < block->NumDependents(); ++d) {
          if (block->GetDependent(d) != holder) {
            block->SetOwner(block->GetDependent(d));
            break;
          }
        }
      }
      if (record.isBlock) continue;
      // An object without a data chunk still gets its Load call, with an empty input.
      ILoad iload(record.data, record.data != nullptr ? record.dataSize : 0);
      const IOResult result = object->Load(&iload);
      // The loader's own state is tested as well, which catches a Load that returns IO_OK after a
      // failed read.
      if (result != IO_OK || iload.Failed()) {
        MSTR name;
        object->GetClassName(name);
        throw LoadFailure("object '" + name + "' could not read its data");
      }
    }
  } catch (...) {
    // Deleting the holder releases each object made so far, and those left without dependents are
    // deleted in turn. This relies on ValidateGraph having refused cycles.
    holder->DeleteThis();
    throw;
  }
  ReferenceTarget* root = objects[static_cast<std::size_t>(scene.root)];
  // The root leaves the holder without being deleted, although it may now have no dependents. With
  // root 0 referring to object 1, object 1 loses the holder's entry next but keeps the one from
  // the root, so the whole graph outlives the holder.
  holder->ReplaceReference(scene.root, nullptr, FALSE);
  holder->DeleteThis();
  return root;
}

}  // namespace

IOResult LoadSceneFromBytes(const unsigned char* data, std::size_t size, ReferenceTarget*& root, std::string* error) {
  root = nullptr;
  try {
    // The size is tested before any field is read, so the fixed header offsets used below lie
    // inside the data.
    Check(data != nullptr && size >= kHeaderSize && std::equal(kMagic.begin(), kMagic.end(), data),
          "it is not a scene file");
    Check(GetLittleEndian(data + kVersionOffset, 4) == kVersion, "it was written by another version");
    // The header takes 24 bytes, so a file of 100 bytes must state a payload of 76.
    Check(GetLittleEndian(data + kLengthOffset, 8) == size - kHeaderSize,
          "the file is truncated or has bytes appended");
    const unsigned char* payload = data + kHeaderSize;
    const std::size_t payloadSize = size - kHeaderSize;
    Check(GetLittleEndian(data + kChecksumOffset, 4) == Crc32(payload, payloadSize),
          "the file is corrupt (checksum mismatch)");
    // A matching checksum says nothing about the meaning of the content, so counts, indices and
    // the graph's shape are still checked from here on.
    const SceneRecord scene = ReadScene(payload, payloadSize);
    ValidateGraph(scene);
    root = BuildScene(scene);
    return IO_OK;
  } catch (const LoadFailure& failure) {
    SetError(error, failure.message);
  } catch (const std::bad_alloc&) {
    SetError(error, "the scene does not fit in memory");
  }
  root = nullptr;
  return IO_ERROR;
}

IOResult LoadScene(const std::string& path, ReferenceTarget*& root, std::string* error) {
  root = nullptr;
  // The stream opens at its end, so tellg gives the file's length; the read position must go back
  // to the start before reading.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    SetError(error, "cannot open scene " + path + ": no such file or not readable");
    return IO_ERROR;
  }
  const std::streamoff length = in.tellg();
  // A negative length means tellg failed. The limit of 2 GiB applies before the buffer is
  // allocated.
  if (length < 0 || static_cast<std::uint64_t>(length) > kMaxFileSize) {
    SetError(error, "cannot load scene " + path + ": the file is too large or unreadable");
    return IO_ERROR;
  }
  std::vector<unsigned char> bytes(static_cast<std::size_t>(length));
  in.seekg(0);
  if (!bytes.empty()) in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A short read sets the stream's fail state, so a file that shrank after it was measured is
  // reported here. An empty file skips the read and is refused by LoadSceneFromBytes.
  if (!in) {
    SetError(error, "cannot read scene " + path);
    return IO_ERROR;
  }
  // The reason is collected separately so that the final message can put the path in front of it.
  std::string reason;
  const IOResult result = LoadSceneFromBytes(bytes.data(), bytes.size(), root, &reason);
  if (result != IO_OK) SetError(error, "cannot load scene " + path + ": " + reason);
  return result;
}
