/*
 * Checks that an output file replaces its target in one step, and that text read from a descriptor
 * is split into whole lines. The output tests compare the scratch folder's listing and the
 * target's text while an AtomicOutputFile lives and after it is gone, with and without Commit. The
 * line tests go through ReadAllLines, which puts the text in a file and collects lines until Next
 * returns false. Refusals are expected as ToolError with a particular status.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/cli/scratch_folder.h"
#include "tools/common/atomic_output_file.h"
#include "tools/cli/line_reader.h"
#include "tools/common/tool_error.h"

TEST(AtomicOutputFile, ReplacesTheTargetOnlyOnCommit) {
  ScratchFolder folder;
  const std::string target = folder.Path("out.txt");
  WriteTextFile(target, "old");
  {
    AtomicOutputFile file(target);
    const auto during = folder.Files();
    // Stops here on a wrong count, because the next check indexes the listing and takes the
    // temporary file to come first.
    ASSERT_EQ(during.size(), 2u) << "the temporary file lies beside the target";
    EXPECT_EQ(during[0].rfind(".out.txt.tmp-", 0), 0u) << during[0];
    WriteTextFile(file.TemporaryPath(), "new, unfinished");
    EXPECT_EQ(ReadTextFile(target), "old");
  }
  // The object left its scope without Commit, so its destructor alone had to drop the unfinished
  // text and keep the old target.
  EXPECT_EQ(ReadTextFile(target), "old");
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"out.txt"}) << "no temporary file left";

  {
    AtomicOutputFile file(target);
    WriteTextFile(file.TemporaryPath(), "new");
    file.Commit();
  }
  EXPECT_EQ(ReadTextFile(target), "new");
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"out.txt"});
}

TEST(AtomicOutputFile, RefusesPathsThatCannotBeWritten) {
  ScratchFolder folder;
  for (const std::string& path : {folder.Path("missing/out.png"), folder.Folder(), std::string("/proc/out.png"),
                                  std::string("")}) {
    try {
      // Nothing is called on the object, so the refusal has to come from the constructor, before a
      // caller spends work on the output.
      AtomicOutputFile file(path);
      ADD_FAILURE() << "accepted " << path;
    } catch (const ToolError& error) {
      EXPECT_EQ(error.Status(), ExitStatus::outputFailed) << path;
    }
  }
  EXPECT_TRUE(folder.Files().empty());
}

namespace {

// Lines read back from text written into a pipe (in a thread-free way: the text fits the pipe or a file).
std::vector<std::string> ReadAllLines(const std::string& text, std::size_t maxLine = 1 << 16) {
  ScratchFolder folder;
  WriteTextFile(folder.Path("in.txt"), text);
  const int descriptor = open(folder.Path("in.txt").c_str(), O_RDONLY);
  LineReader reader(descriptor, maxLine);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.Next(line)) lines.emplace_back(line);
  close(descriptor);
  return lines;
}

}  // namespace

TEST(LineReader, SplitsLinesAcrossReadBlocks) {
  EXPECT_EQ(ReadAllLines(""), std::vector<std::string>{});
  EXPECT_EQ(ReadAllLines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(ReadAllLines("a\nb\n"), (std::vector<std::string>{"a", "b"}));
  // Two and a half megabytes of numbered lines cross the reader's one-megabyte blocks several times.
  std::string text;
  for (int i = 0; i < 300000; ++i) text += std::to_string(i) + "\n";
  const auto lines = ReadAllLines(text);
  ASSERT_EQ(lines.size(), 300000u);
  for (int i = 0; i < 300000; i += 997) ASSERT_EQ(lines[static_cast<std::size_t>(i)], std::to_string(i));
  EXPECT_EQ(lines.back(), "299999");
}

TEST(LineReader, RefusesAnOverlongLineNamingIt) {
  try {
    ReadAllLines("short\n" + std::string(100, 'x') + "\n", 50);
    ADD_FAILURE() << "accepted an overlong line";
  } catch (const ToolError& error) {
    EXPECT_EQ(error.Status(), ExitStatus::inputDamaged);
    EXPECT_NE(std::string(error.what()).find("line 2 "), std::string::npos) << error.what();
  }
}
