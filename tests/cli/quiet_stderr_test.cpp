// The image libraries' prints held back while pictures are read and written on several threads at once, and the
// tool's own lines still reaching stderr meanwhile.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "tests/cli/scratch_folder.h"
#include "tools/images/image_library_text.h"

TEST(QuietStderr, OverlappingQuietSpellsOfTwoThreadsBringStderrBackOnceBothEnd) {
  ScratchFolder folder;
  const std::string capture = folder.Path("stderr.txt");
  std::fflush(stderr);
  const int original = dup(STDERR_FILENO);
  const int file = open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(original, 0);
  ASSERT_GE(file, 0);
  dup2(file, STDERR_FILENO);
  close(file);

  const auto library = [](const char* text) {
    std::fputs(text, stderr);
    std::fflush(stderr);
  };
  {
    // A reader's quiet spell starts, a writer's starts within it, the reader's ends first: stderr stays away
    // until the writer's ends too.
    std::optional<QuietStderr> reader, writer;
    reader.emplace();
    library("reader-chatter\n");
    writer.emplace();
    reader.reset();
    library("writer-chatter\n");
    ToolStderr("tool-line\n");
    writer.reset();
  }
  library("after\n");

  std::fflush(stderr);
  dup2(original, STDERR_FILENO);
  close(original);
  EXPECT_EQ(ReadTextFile(capture), "tool-line\nafter\n");
}
