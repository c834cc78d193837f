/*
 * Exercises scene storage from single chunks up to whole object graphs. The chunk tests write with
 * ISave and read the same bytes back with ILoad. The scene tests build a graph with SceneFixture,
 * save it, and load either the intact file or a damaged copy, where a failed load must leave a
 * null root, a message and no leaked objects. Damaged bytes are tried as they are, which the
 * checksum should catch, and again after RestampSceneChecksum, so that the damage gets through to
 * the chunk reader. SceneFixture has no destructor, so a test that builds one must call DeleteThis
 * on its map.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "sdk/stand_in_texmaps.h"
#include "sdk_test_plugin.h"

namespace {

using namespace sdktest;
namespace fs = std::filesystem;

// The process ID keeps test programs running at the same time out of each other's files. Within
// one process, equal names give equal paths.
fs::path TempPath(const std::string& name) {
  return fs::temp_directory_path() / ("huewright_sdk_" + std::to_string(::getpid()) + "_" + name);
}

TEST(ChunkIoTest, NestedChunksReadBackWithTheirIdsAndBounds) {
  ISave isave;
  // The layout is 0x10 { -7, 0x11 { 0.5 }, 0x12 { "abc" } } followed by an empty 0x20 at top
  // level. Data and child chunks are mixed inside 0x10 on purpose, since the reader must take them
  // in the order written.
  isave.BeginChunk(0x10);
  isave.WriteInt32(-7);
  isave.BeginChunk(0x11);
  isave.WriteFloat(0.5f);
  isave.EndChunk();
  isave.BeginChunk(0x12);
  isave.WriteString("abc");
  isave.EndChunk();
  isave.EndChunk();
  isave.BeginChunk(0x20);
  isave.EndChunk();
  ASSERT_EQ(isave.OpenChunkDepth(), 0);

  ILoad iload(isave.Bytes().data(), isave.Bytes().size());
  ASSERT_EQ(iload.OpenChunk(), IO_OK);
  EXPECT_EQ(iload.CurChunkID(), 0x10);
  std::int32_t i = 0;
  ASSERT_EQ(iload.ReadInt32(i), IO_OK);
  EXPECT_EQ(i, -7);
  ASSERT_EQ(iload.OpenChunk(), IO_OK);
  EXPECT_EQ(iload.CurChunkID(), 0x11);
  // Closing moves to the end of 0x11 however little was read. Without that, the next OpenChunk
  // would take the float's bytes for a chunk header.
  ASSERT_EQ(iload.CloseChunk(), IO_OK);  // unread float skipped
  ASSERT_EQ(iload.OpenChunk(), IO_OK);
  std::string s;
  ASSERT_EQ(iload.ReadString(s), IO_OK);
  EXPECT_EQ(s, "abc");
  ASSERT_EQ(iload.CloseChunk(), IO_OK);
  // IO_END is an answer, not a failure: 0x10 stays open and the reader stays usable, so the
  // CloseChunk below still succeeds.
  EXPECT_EQ(iload.OpenChunk(), IO_END) << "no more chunks inside 0x10";
  ASSERT_EQ(iload.CloseChunk(), IO_OK);
  ASSERT_EQ(iload.OpenChunk(), IO_OK);
  EXPECT_EQ(iload.CurChunkID(), 0x20);
  char byte = 0;
  // Starts at 99 so that the check for 0 proves Read sets the count even when it fails.
  ULONG got = 99;
  // This failing read has to come last, because once the reader has failed it refuses every later
  // OpenChunk below.
  EXPECT_EQ(iload.Read(&byte, 1, &got), IO_ERROR) << "the chunk is empty";
  EXPECT_EQ(got, 0UL);
  EXPECT_TRUE(iload.Failed());
  EXPECT_EQ(iload.OpenChunk(), IO_ERROR) << "errors stick";
}

TEST(ChunkIoTest, AChunkLongerThanItsParentIsAnError) {
  ISave isave;
  isave.BeginChunk(0x10);
  isave.BeginChunk(0x11);
  isave.WriteUInt32(1);
  isave.EndChunk();
  isave.EndChunk();
  std::vector<unsigned char> bytes = isave.Bytes();
  // Offset 10 is where the inner chunk starts, after the outer header, and its ID takes 2 bytes,
  // so byte 12 belongs to the inner length.
  bytes[10 + 2] = 0xff;  // the inner chunk's length now exceeds the outer one
  ILoad iload(bytes.data(), bytes.size());
  ASSERT_EQ(iload.OpenChunk(), IO_OK);
  EXPECT_EQ(iload.OpenChunk(), IO_ERROR);
  std::string s;
  // Only the first four bytes of the outer header are offered, so whatever length ReadString makes
  // of them has no text behind it.
  ILoad strings(bytes.data(), 4);
  EXPECT_EQ(strings.ReadString(s), IO_ERROR) << "a length beyond the data is refused before allocating";
}

// A scene with everything the host stores: a plug-in map with its block (values and keys), its texture output,
// an image sub-map, and a constant map reached twice (a sub-map and the block's own map parameter).
struct SceneFixture {
  // Owns the rest of the graph: deleting the map also frees the image, the shared constant and the
  // block, as the leak check in the round-trip test shows.
  TestMap* map;
  ConstantTexmap* shared;
  SceneFixture() {
    map = new TestMap();
    map->SetName("hero");
    map->saveTag = 77;
    map->texout->SetRGBLevel(2.0f);
    IParamBlock2* block = map->pblock;
    // Two keys per animated parameter let the round trip compare values between keys, which shows
    // that times and values both survived.
    block->SetKey(kStrength, 0, 0.25f);
    block->SetKey(kStrength, 100, 0.75f);
    block->SetKey(kTint, 10, Color(0.1f, 0.2f, 0.3f));
    block->SetKey(kTint, 20, Color(0.4f, 0.5f, 0.6f));
    block->SetValue(kMode, 0, 2);
    block->SetValue(kEnabled, 0, 0);
    block->SetValue(kCount, 0, 9);
    auto* image = new ImageTexmap();
    // Two pixels of four floats each. The -1.0 and 2.0 lie outside 0..1, so clamping anywhere on
    // the way to the file and back would show.
    image->SetImage(2, 1, {0.1f, 0.2f, 0.3f, 1.0f, -1.0f, 2.0f, 0.5f, 0.25f});
    map->SetSubTexmap(0, image);
    shared = new ConstantTexmap(AColor(0.9f, 0.8f, 0.7f, 0.6f));
    map->SetSubTexmap(1, shared);
    block->SetValue(kSpare, 0, static_cast<Texmap*>(shared));
  }
  // The bytes of a real saved file.
  std::vector<unsigned char> Bytes() const {
    const fs::path path = TempPath("fixture.hws");
    std::string error;
    // A failed save is reported here but doesn't stop the test, so the result may be empty. The
    // truncation test guards against that with its size check.
    EXPECT_EQ(SaveScene(path.string(), map, &error), IO_OK) << error;
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(path);
    return bytes;
  }
};

TEST(SceneIoTest, RoundTripKeepsValuesKeysSubObjectsAndSharing) {
  HeapBalance balance;
  Plugin();
  SceneFixture scene;
  const fs::path path = TempPath("round_trip.hws");
  std::string error;
  ASSERT_EQ(SaveScene(path.string(), scene.map, &error), IO_OK) << error;
  // No partial file may remain beside the finished one after a successful save.
  EXPECT_FALSE(fs::exists(path.string() + ".partial-" + std::to_string(::getpid())));

  ReferenceTarget* root = nullptr;
  ASSERT_EQ(LoadScene(path.string(), root, &error), IO_OK) << error;
  auto* loaded = dynamic_cast<TestMap*>(root);
  ASSERT_NE(loaded, nullptr);
  // The original scene is still alive here, so a loaded object could be mixed up with one of its
  // own. Both graphs are deleted separately at the end.
  EXPECT_NE(loaded, scene.map);
  EXPECT_EQ(loaded->GetName(), "hero");
  EXPECT_EQ(loaded->saveTag, 77) << "the object's own Load ran";
  ASSERT_NE(loaded->texout, nullptr);
  EXPECT_EQ(loaded->texout->GetRGBLevel(), 2.0f);

  IParamBlock2* block = loaded->pblock;
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->GetOwner(), loaded);
  EXPECT_EQ(block->NumKeys(kStrength), 2);
  // Halfway between the keys at 0 and 100: 0.25 + (0.75 - 0.25) * 50 / 100 = 0.5, which a float
  // holds exactly.
  EXPECT_EQ(block->GetFloat(kStrength, 50), 0.5f);
  // Compared with the original block rather than with literals, because the tint's interpolated
  // values have no exact float form.
  EXPECT_EQ(block->GetColor(kTint, 15), scene.map->pblock->GetColor(kTint, 15));
  EXPECT_EQ(block->GetInt(kMode), 2);
  EXPECT_EQ(block->GetInt(kEnabled), 0);
  EXPECT_EQ(block->GetInt(kCount), 9);
  EXPECT_EQ(block->GetReferenceTarget(kOutput), loaded->texout);

  auto* image = dynamic_cast<ImageTexmap*>(loaded->subMaps[0]);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Width(), 2);
  EXPECT_EQ(image->Pixels(), (std::vector<float>{0.1f, 0.2f, 0.3f, 1.0f, -1.0f, 2.0f, 0.5f, 0.25f}));
  auto* constant = dynamic_cast<ConstantTexmap*>(loaded->subMaps[1]);
  ASSERT_NE(constant, nullptr);
  EXPECT_EQ(constant->GetColor(), AColor(0.9f, 0.8f, 0.7f, 0.6f));
  EXPECT_EQ(block->GetTexmap(kSpare), constant) << "an object reached twice is stored and loaded once";
  // The two dependents are the map, through sub-map slot 1, and its parameter block, through
  // kSpare.
  EXPECT_EQ(constant->NumDependents(), 2);

  root->DeleteThis();
  scene.map->DeleteThis();
  fs::remove(path);
  EXPECT_EQ(balance.Leaked(), 0);
}

// Loads damaged bytes: the result is an error with a message and nothing left over, or (only when asked to accept
// it) a scene that is then deleted.
void ExpectCleanLoad(const std::vector<unsigned char>& bytes, bool mayLoad, const std::string& what) {
  // Created per call, so each load is measured alone even while the caller's own scene is alive.
  HeapBalance balance;
  // A non-null marker, never dereferenced: a failed load must overwrite it with null, not just
  // leave the caller's pointer alone.
  ReferenceTarget* root = reinterpret_cast<ReferenceTarget*>(1);
  std::string error;
  const IOResult result = LoadSceneFromBytes(bytes.data(), bytes.size(), root, &error);
  if (result == IO_OK && mayLoad) {
    ASSERT_NE(root, nullptr) << what;
    root->DeleteThis();
  } else {
    EXPECT_EQ(result, IO_ERROR) << what;
    EXPECT_EQ(root, nullptr) << what;
    EXPECT_FALSE(error.empty()) << what;
    // Error messages must fit on one line.
    EXPECT_EQ(error.find('\n'), std::string::npos) << what;
  }
  EXPECT_EQ(balance.Leaked(), 0) << what;
}

TEST(SceneIoTest, TruncatedFilesFailCleanlyAtEveryLength) {
  SceneFixture scene;
  const std::vector<unsigned char> bytes = scene.Bytes();
  ASSERT_GT(bytes.size(), 100u);
  // Stops one short of the full size, since the complete file would load.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    ExpectCleanLoad(cut, false, "cut at " + std::to_string(length));
    // With a header that matches, the chunk reader itself meets the cut.
    RestampSceneChecksum(cut);
    ExpectCleanLoad(cut, false, "restamped cut at " + std::to_string(length));
  }
  // The same through a file on disk, at a few lengths.
  const fs::path path = TempPath("truncated.hws");
  for (std::size_t length : {std::size_t{0}, std::size_t{7}, std::size_t{24}, bytes.size() / 2, bytes.size() - 1}) {
    {
      // The inner block closes the stream, so the bytes are written out before LoadScene opens the
      // path.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(length));
    }
    HeapBalance balance;
    ReferenceTarget* root = nullptr;
    std::string error;
    EXPECT_EQ(LoadScene(path.string(), root, &error), IO_ERROR) << length;
    EXPECT_EQ(root, nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(balance.Leaked(), 0);
  }
  fs::remove(path);
  scene.map->DeleteThis();
}

TEST(SceneIoTest, CorruptBytesFailCleanly) {
  SceneFixture scene;
  const std::vector<unsigned char> bytes = scene.Bytes();
  int accepted = 0;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    // Flips the lowest bit, the highest bit or all bits: 0x10 becomes 0x11, 0x90 or 0xef. No mask
    // is zero, so the byte really changes and the load without a new checksum must fail.
    for (unsigned char mask : {0x01, 0x80, 0xff}) {
      std::vector<unsigned char> flipped = bytes;
      flipped[at] = static_cast<unsigned char>(flipped[at] ^ mask);
      ExpectCleanLoad(flipped, false, "flip at " + std::to_string(at));
      // Past the checksum, damage reaches the reader: it may be harmless (a value), never unsafe.
      if (at >= 24) {
        RestampSceneChecksum(flipped);
        ReferenceTarget* root = nullptr;
        // ExpectCleanLoad doesn't tell its caller whether the bytes loaded, so they are loaded
        // once here for the count and again below for the leak check.
        if (LoadSceneFromBytes(flipped.data(), flipped.size(), root) == IO_OK) {
          ++accepted;
          root->DeleteThis();
        }
        ExpectCleanLoad(flipped, true, "restamped flip at " + std::to_string(at));
      }
    }
  }
  // Guards the test itself: if no restamped flip ever loaded, the damage might never be getting
  // past the header.
  EXPECT_GT(accepted, 0) << "flips inside plain values load as other values";
  scene.map->DeleteThis();
}

TEST(SceneIoTest, ForeignMissingAndEmptyFilesAreErrors) {
  const fs::path text = TempPath("foreign.hws");
  { std::ofstream(text) << "this is not a scene\n"; }
  const fs::path empty = TempPath("empty.hws");
  { std::ofstream out(empty); }
  // The third path is never created. Whatever the reason for the failure, the message has to name
  // the file.
  for (const fs::path& path : {text, empty, TempPath("missing.hws")}) {
    ReferenceTarget* root = nullptr;
    std::string error;
    EXPECT_EQ(LoadScene(path.string(), root, &error), IO_ERROR) << path;
    EXPECT_EQ(root, nullptr);
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  }
  fs::remove(text);
  fs::remove(empty);
}

// Objects of a class no directory knows, which can also refer to each other.
class Unlisted : public ReferenceTarget {
 public:
  Class_ID ClassID() override { return Class_ID(0xdead, 0xbeef); }
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  int NumRefs() override { return 1; }
  // With failSave set, an object in the middle of a graph can make the whole save fail.
  IOResult Save(ISave*) override { return failSave ? IO_ERROR : IO_OK; }
  bool failSave = false;
};

TEST(SceneIoTest, UnknownClassesCyclesAndFailedSavesAreErrors) {
  HeapBalance balance;
  auto* a = new Unlisted();
  std::vector<unsigned char> bytes;
  // Saving doesn't need the class to be registered; only loading has to look it up, so the error
  // appears there.
  ASSERT_EQ(SaveSceneToBytes(a, bytes), IO_OK);
  ReferenceTarget* root = nullptr;
  std::string error;
  EXPECT_EQ(LoadSceneFromBytes(bytes.data(), bytes.size(), root, &error), IO_ERROR);
  EXPECT_NE(error.find("unknown class"), std::string::npos) << error;

  auto* b = new Unlisted();
  a->ReplaceReference(0, b);
  EXPECT_EQ(b->ReplaceReference(0, a), REF_FAIL) << "no loop can be made in memory";
  // So a file with one is made by hand: b's one empty slot (index -1) pointed back at a (index 0).
  ASSERT_EQ(b->ReplaceReference(0, nullptr), REF_SUCCEED);
  ASSERT_EQ(SaveSceneToBytes(a, bytes), IO_OK);
  // A slot count of 1 and then the index -1, both as 32-bit little-endian numbers. Only b's record
  // matches, because a's slot holds b's index.
  const unsigned char emptySlot[] = {1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
  auto at = std::search(bytes.begin(), bytes.end(), std::begin(emptySlot), std::end(emptySlot));
  ASSERT_NE(at, bytes.end());
  // A second match would leave it unclear whose slot is being patched.
  ASSERT_EQ(std::search(at + 1, bytes.end(), std::begin(emptySlot), std::end(emptySlot)), bytes.end());
  // Overwrites only the index, turning ff ff ff ff into 0, which is a. The count in front stays 1.
  std::fill(at + 4, at + 8, 0);
  // Without a matching checksum the load would stop there and never reach the cycle check.
  RestampSceneChecksum(bytes);
  EXPECT_EQ(LoadSceneFromBytes(bytes.data(), bytes.size(), root, &error), IO_ERROR);
  EXPECT_NE(error.find("cycle"), std::string::npos) << error;

  // The root itself saves well, so this shows that a failure in a referenced object reaches the
  // caller and leaves no file under the final name.
  b->failSave = true;
  const fs::path path = TempPath("failed.hws");
  EXPECT_EQ(SaveScene(path.string(), a, &error), IO_ERROR);
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(path));
  b->failSave = false;
  EXPECT_EQ(SaveScene((TempPath("no_such_folder") / "x.hws").string(), a, &error), IO_ERROR);
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  // Frees b as well, since a still refers to it.
  a->DeleteThis();
  EXPECT_EQ(balance.Leaked(), 0);
}

}  // namespace
