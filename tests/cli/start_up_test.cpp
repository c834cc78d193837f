// Commands that read and write no picture start without the image libraries: the dynamic loader's own report
// (LD_DEBUG=files) names every library a run loads.

#include <gtest/gtest.h>
#include <stdlib.h>

#include "tests/cli/tool_process.h"

TEST(StartUp, OnlyCommandsWithPicturesLoadTheImageLibraries) {
  ScratchFolder folder;
  const struct {
    std::vector<std::string> arguments;
    std::string input;
    bool loadsImages;
  } cases[] = {
      {{"eval", "--preset", "demo"}, "0.5 0.5 0.5 1  0 0 0 1  0 0 0 1\n", false},
      {{"params"}, "", false},
      {{"info"}, "", false},
      {{"lut", "--size", "3", "--quiet", "-o", folder.Path("grade.cube")}, "", false},
      {{"info", "--colorspaces"}, "", true},
      {{"render", "--quiet", "--size", "4x4", "-o", folder.Path("out.png")}, "", true},
  };
  ASSERT_EQ(setenv("LD_DEBUG", "files", 1), 0);
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.arguments, c.input);
    EXPECT_EQ(run.exitStatus, 0) << c.arguments.front();
    EXPECT_EQ(run.err.find("libOpenImageIO") != std::string::npos, c.loadsImages) << c.arguments.front();
    EXPECT_EQ(run.err.find("libhuewright_images") != std::string::npos, c.loadsImages) << c.arguments.front();
  }
  unsetenv("LD_DEBUG");
}
