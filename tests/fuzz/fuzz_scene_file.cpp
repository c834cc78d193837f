// Scene files through the host's scene reader with the plug-in module loaded, so every object the file names is
// really made, wired and handed its own data. An input that does not begin with the scene magic is taken as the
// payload and given a valid header (length and checksum), so the mutations reach the chunk reader and the
// objects' Load instead of stopping at the checksum.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/reference.h"
#include "sdk/scene_format.h"
#include "sdk/scene_io.h"
#include "sdk/texmap.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/session/plugin_session.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Session();  // loaded before fuzzing starts, so the module's coverage counts from the first input
  return 0;
}

namespace {

std::vector<unsigned char> AsSceneFile(const std::uint8_t* data, std::size_t size) {
  const auto& magic = scene_format::kMagic;
  if (size >= magic.size() && std::equal(magic.begin(), magic.end(), data)) return {data, data + size};
  std::vector<unsigned char> file(scene_format::kHeaderSize + size, 0);
  std::copy(magic.begin(), magic.end(), file.begin());
  if (size > 0) std::memcpy(file.data() + scene_format::kHeaderSize, data, size);
  scene_format::PutLittleEndian(file.data() + scene_format::kVersionOffset, scene_format::kVersion, 4);
  RestampSceneChecksum(file);
  return file;
}

void DeleteRoot(ReferenceTarget*& root) {
  if (root != nullptr) root->DeleteThis();
  root = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Session();
  const long liveBefore = HostHeapLiveObjects();
  const std::vector<unsigned char> file = AsSceneFile(data, size);

  ReferenceTarget* root = nullptr;
  std::string error;
  const IOResult loaded = LoadSceneFromBytes(file.data(), file.size(), root, &error);
  if (loaded != IO_OK) {
    fuzz::Check(root == nullptr, "a failed load handed back a root");
    fuzz::Check(!error.empty() && error.find('\n') == std::string::npos, "a failed load gave no one-line reason");
    fuzz::Check(HostHeapLiveObjects() == liveBefore, "a failed load left host objects behind");
    return 0;
  }
  fuzz::Check(root != nullptr, "a load reported as success handed back no root");

  if (auto* map = dynamic_cast<Texmap*>(root)) {
    fuzz::ShadeStrip(*map, 8, 0);
    fuzz::ShadeStrip(*map, 3, 4800);
  }

  // What was loaded saves again, and the saved file loads back to the same bytes.
  std::vector<unsigned char> saved;
  if (SaveSceneToBytes(root, saved, &error) == IO_OK) {
    ReferenceTarget* again = nullptr;
    if (LoadSceneFromBytes(saved.data(), saved.size(), again, &error) != IO_OK) {
      DeleteRoot(root);
      fuzz::Fail("a loaded scene saved with IO_OK does not load again: " + error);
    }
    std::vector<unsigned char> savedAgain;
    fuzz::Check(SaveSceneToBytes(again, savedAgain, &error) == IO_OK, "a reloaded scene does not save");
    fuzz::Check(savedAgain == saved, "saving, loading and saving again changed the file");
    DeleteRoot(again);
  }
  DeleteRoot(root);
  fuzz::Check(HostHeapLiveObjects() == liveBefore, "deleting a loaded scene left host objects behind");
  return 0;
}
