// Writes another local user cannot redirect: planted links at the target or at the old temporary name, sub-folders
// swapped for links, and no temporary file left on any path.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "sdk/exclusive_file.h"
#include "sdk/scene_io.h"
#include "sdk/stand_in_texmaps.h"
#include "sdk_test_plugin.h"

namespace {

namespace fs = std::filesystem;

struct Scratch {
  Scratch() {
    // mkdtemp overwrites the XXXXXX in place with a unique suffix, so it needs this writable local
    // string and not a literal.
    std::string pattern = (fs::temp_directory_path() / "huewright-exclusive-XXXXXX").string();
    path = mkdtemp(pattern.data());
    fs::create_directories(path / "work" / "sub");
    fs::create_directories(path / "outside");
    // The temporary stream closes at the end of the statement, so the content is on disk before a
    // test links to the file.
    std::ofstream(path / "outside" / "victim.txt") << "precious";
  }
  ~Scratch() { fs::remove_all(path); }
  // A file that cannot be opened reads as an empty string, so a missing file fails a comparison
  // with expected content instead of throwing.
  std::string Read(const fs::path& file) const {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Directory iteration has no fixed order, so the names are sorted and expected lists must be
  // written in sorted order. An exact comparison with such a list also exposes a leftover
  // temporary file.
  std::vector<std::string> Names(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path path;
};

TEST(ExclusiveFileWrite, PlantedLinksAreReplacedNeverFollowed) {
  Scratch scratch;
  const fs::path work = scratch.path / "work";
  const fs::path victim = scratch.path / "outside" / "victim.txt";
  // A link at the target's name, and at the name the temporary file once had.
  fs::create_symlink(victim, work / "scene.hws");
  fs::create_symlink(victim, work / ("scene.hws.partial-" + std::to_string(::getpid())));
  auto* map = new ConstantTexmap(AColor(0.1f, 0.2f, 0.3f, 1.0f));
  std::string error;
  ASSERT_EQ(SaveScene((work / "scene.hws").string(), map, &error), IO_OK) << error;
  map->DeleteThis();
  EXPECT_EQ(scratch.Read(victim), "precious");
  // symlink_status looks at the entry itself. Plain status would follow a surviving link to the
  // victim, which is a regular file too, and the check would pass wrongly.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(work / "scene.hws")));
  // The link planted at the second name is still listed: the save neither wrote through it nor
  // removed it.
  EXPECT_EQ(scratch.Names(work),
            (std::vector<std::string>{"scene.hws", "scene.hws.partial-" + std::to_string(::getpid()), "sub"}));
}

TEST(ExclusiveFileWrite, CommitsWholeOrLeavesNothing) {
  Scratch scratch;
  const fs::path work = scratch.path / "work";
  std::string error;
  const HeldFolder folder = HeldFolder::Open(work.string(), &error);
  ASSERT_TRUE(folder.Valid()) << error;
  {
    // The inner scope destroys the writer before the folder is listed, because dropping an
    // uncommitted file is the destructor's work.
    ExclusiveFileWrite file(folder, "a.txt");
    ASSERT_TRUE(file.Ok()) << file.Error();
    // rfind with start position 0 can only match at the very beginning, which makes this a prefix
    // test.
    EXPECT_EQ(file.TemporaryName().rfind(".a.txt.tmp-", 0), 0u);
    ASSERT_TRUE(file.WriteAll("first", 5));
  }  // never committed
  EXPECT_EQ(scratch.Names(work), std::vector<std::string>{"sub"});

  {
    ExclusiveFileWrite file(folder, "a.txt");
    ASSERT_TRUE(file.WriteAll("first", 5));
    ASSERT_TRUE(file.Commit()) << file.Error();
  }
  // Without replacing, an existing file stays and the new one is dropped.
  {
    ExclusiveFileWrite file(folder, "a.txt");
    ASSERT_TRUE(file.WriteAll("second", 6));
    int errorNumber = 0;
    // The false argument forbids replacing. The reason comes back as an errno value, so a caller
    // can tell an existing target from other failures.
    EXPECT_FALSE(file.Commit(false, &errorNumber));
    EXPECT_EQ(errorNumber, EEXIST);
  }
  EXPECT_EQ(scratch.Read(work / "a.txt"), "first");
  EXPECT_EQ(scratch.Names(work), (std::vector<std::string>{"a.txt", "sub"}));

  // Two temporary files of one target get different names.
  ExclusiveFileWrite one(folder, "b.txt"), two(folder, "b.txt");
  // Both writers are alive here, so the names are compared while the two temporary files exist
  // side by side.
  ASSERT_TRUE(one.Ok() && two.Ok());
  EXPECT_NE(one.TemporaryName(), two.TemporaryName());

  // None of these names a single new entry of the folder: an empty name, the folder itself, its
  // parent, and a path with a separator.
  for (const char* bad : {"", ".", "..", "x/y"}) {
    ExclusiveFileWrite refused(folder, bad);
    EXPECT_FALSE(refused.Ok()) << bad;
  }
}

TEST(HeldFolder, SubFoldersAreReachedWithoutLinksOrDotDot) {
  Scratch scratch;
  const fs::path work = scratch.path / "work";
  fs::create_directory_symlink(scratch.path / "outside", work / "link");
  fs::create_directories(work / "sub" / "deeper");
  fs::create_directory_symlink(scratch.path / "outside", work / "sub" / "inner-link");
  std::string error;
  const HeldFolder folder = HeldFolder::Open(work.string(), &error);
  ASSERT_TRUE(folder.Valid()) << error;
  // Refusal goes by the components and not by where the path ends up: "sub/../sub" would resolve
  // to the allowed "sub" and is still refused.
  const struct {
    const char* relative;
    bool opens;
  } cases[] = {{"sub", true},         {"sub/deeper", true}, {"link", false},   {"sub/inner-link", false},
               {"sub/../sub", false}, {"..", false},        {"/tmp", false},   {"missing", false},
               {"sub/deeper/../../link", false}};
  for (const auto& c : cases) {
    // Cleared for each case, so that a message left by an earlier refusal cannot satisfy the check
    // for a non-empty error.
    error.clear();
    EXPECT_EQ(folder.OpenBeneath(c.relative, &error).Valid(), c.opens) << c.relative << ": " << error;
    if (!c.opens) {
      EXPECT_FALSE(error.empty()) << c.relative;
    }
  }
  std::ofstream(work / "sub" / "file.txt") << "x";
  fs::create_symlink(scratch.path / "outside" / "victim.txt", work / "sub" / "file-link.txt");
  const HeldFolder sub = folder.OpenBeneath("sub", &error);
  // The result is a file descriptor that the caller must close, or a negative number on failure.
  const int opened = sub.OpenFileForReading("file.txt", &error);
  EXPECT_GE(opened, 0) << error;
  if (opened >= 0) close(opened);
  // The victim exists and is readable, so it is the link in the last component that makes this
  // fail.
  EXPECT_LT(sub.OpenFileForReading("file-link.txt", &error), 0);
  // POSIX open accepts a directory for reading, so refusing one takes a check of the file type.
  EXPECT_LT(sub.OpenFileForReading("deeper", &error), 0) << "a folder is no file";
}

}  // namespace
