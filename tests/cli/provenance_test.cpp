// Outputs say how they were made: the tool and its version, and the grade as a grade file holds it, which
// `huewright info FILE` reads back.

#include <gtest/gtest.h>

#include "tests/cli/tool_process.h"
#include "tests/shared/run_quietly.h"
#include "tools/common/tool_version.h"

namespace {

const std::vector<std::string> kGrade = {"--preset", "demo", "--set", "inputGamma=0.9", "--set", "outputHigh=0.9"};

// Takes everything after the grade heading to the end of the text, so the grade has to be the last
// block info prints. The 8 is the length of the heading with its two newlines. Without a heading
// the placeholder comes back and fails the comparison legibly.
std::string GradeOf(const std::string& info) {
  const auto at = info.find("\ngrade:\n");
  return at == std::string::npos ? std::string("(no grade block)") : info.substr(at + 8);
}

}  // namespace

TEST(Provenance, EveryOutputFormatRecordsTheToolAndTheGrade) {
  ScratchFolder folder;
  std::vector<std::string> params = {"params", "--write-settings", folder.Path("grade.txt")};
  params.insert(params.end(), kGrade.begin(), kGrade.end());
  const ToolRun written = RunTool(params);
  ASSERT_EQ(written.exitStatus, 0) << written.err;
  const std::string grade = ReadTextFile(folder.Path("grade.txt"));
  // Without this, the comparisons below would also pass if the grade file and the pictures had
  // both lost the setting.
  ASSERT_NE(grade.find("inputGamma=0.9\n"), std::string::npos) << grade;

  // The last check reads out.png, so png must stay in this list.
  for (const char* extension : {"png", "tif", "exr", "jpg"}) {
    SCOPED_TRACE(extension);
    const std::string output = folder.Path(std::string("out.") + extension);
    std::vector<std::string> render = {"render", "--quiet", "--size", "16x8", "-o", output};
    render.insert(render.end(), kGrade.begin(), kGrade.end());
    const ToolRun rendered = RunTool(render);
    ASSERT_EQ(rendered.exitStatus, 0) << rendered.err;
    const ToolRun info = RunTool({"info", output});
    ASSERT_EQ(info.exitStatus, 0) << info.err;
    // The spaces count: info pads its labels to 17 characters, here and in the test below.
    EXPECT_NE(info.out.find("software:        " + ToolNameAndVersion() + "\n"), std::string::npos) << info.out;
    EXPECT_EQ(GradeOf(info.out), grade);
  }

  // Read back, the grade gives the same picture again.
  const ToolRun again = RunTool({"render", "--quiet", "--size", "16x8", "--settings", folder.Path("grade.txt"), "-o",
                                 folder.Path("again.png")});
  ASSERT_EQ(again.exitStatus, 0) << again.err;
  // Compares the files' bytes, not just their pixels, so whatever is recorded beside the picture
  // must match too.
  EXPECT_EQ(ReadTextFile(folder.Path("again.png")), ReadTextFile(folder.Path("out.png")));
}

TEST(Provenance, InfoOnAPictureOfAnotherProgramAndOnNoPicture) {
  ScratchFolder folder;
  // Made by oiiotool, so the picture carries another program's software entry and no grade.
  ASSERT_EQ(huewright::testing::RunQuietly({"oiiotool", "--pattern", "constant:color=0.5,0.5,0.5", "4x2", "3", "-o",
                                            folder.Path("other.tif")}), 0);
  const ToolRun other = RunTool({"info", folder.Path("other.tif")});
  ASSERT_EQ(other.exitStatus, 0) << other.err;
  EXPECT_NE(other.out.find("format:          tiff 4x2\n"), std::string::npos) << other.out;
  EXPECT_NE(other.out.find("software:        OpenImageIO"), std::string::npos) << other.out;
  // Without a grade, info puts (none) on the label's own line, a form GradeOf would not find.
  EXPECT_NE(other.out.find("grade:           (none)\n"), std::string::npos) << other.out;

  const ToolRun missing = RunTool({"info", folder.Path("missing.exr")});
  EXPECT_NE(missing.exitStatus, 0);
  EXPECT_NE(missing.err.find("huewright: error: cannot read picture"), std::string::npos) << missing.err;
  EXPECT_NE(missing.err.find("no such file"), std::string::npos) << missing.err;
}
