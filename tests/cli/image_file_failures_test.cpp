// Failed writes and damaged inputs end the render with one error line and exit status 1, leaving no file behind.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <random>

#include "tests/cli/image_fixtures.h"
#include "tests/cli/tool_process.h"

namespace {

// Noise does not compress, so every output format runs well past a small file-size limit.
void WriteNoise(const std::string& path, int side) {
  OIIO::ImageSpec spec(side, side, 3, OIIO::TypeDesc::UINT8);
  std::vector<float> values(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 3);
  // The fixed seed gives the same picture in every run, so the file sizes that the tests depend on
  // do not vary from run to run.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> code(0, 255);
  // Dividing a whole code from 0 to 255 by 255 gives values that an 8-bit file can hold without
  // further rounding.
  for (float& value : values) value = static_cast<float>(code(random)) / 255.0f;
  WriteFixture(path, spec, values);
}

// Counts newlines, so text after the last newline is not counted and a result of 1 stands for one
// finished line.
long Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

}  // namespace

TEST(ImageFileFailures, AWriteOverAFileSizeLimitIsOneErrorLineAndLeavesNothing) {
  ScratchFolder folder;
  WriteNoise(folder.Path("noise.png"), 512);
  const std::string outputs = folder.Path("out");
  // A folder of its own keeps noise.png out of the listing below, where any entry counts as
  // something left behind.
  ASSERT_EQ(mkdir(outputs.c_str(), 0755), 0);
  for (const char* extension : {"png", "jpg", "tif", "exr"}) {
    SCOPED_TRACE(extension);
    const std::string output = outputs + "/x." + extension;
    // The limit is 128 << 10, or 131072 bytes, while the picture has 512 * 512 * 3 = 786432 bytes
    // of samples.
    const ToolRun run = RunTool({"render", "--background", folder.Path("noise.png"), "-o", output}, "", 128 << 10);
    EXPECT_EQ(run.exitStatus, 5) << run.err;
    EXPECT_EQ(Lines(run.err), 1) << run.err;
    // The reason is the system's where the tool writes the bytes itself, libtiff's own where it does.
    const std::string reason = std::string(extension) == "tif" ? "Write error" : "File too large";
    // The message must name the path the user asked for, not that of the temporary file.
    EXPECT_EQ(run.err.rfind("huewright: error: cannot write \"" + output + "\": ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    std::vector<std::string> left;  // neither the output nor its temporary file
    for (const auto& entry : std::filesystem::directory_iterator(outputs)) left.push_back(entry.path().filename());
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(left.empty()) << left.front();
  }
  // The same render without the limit succeeds, so the limit is what failed above.
  const ToolRun whole = RunTool({"render", "--background", folder.Path("noise.png"), "-o", outputs + "/x.jpg"});
  EXPECT_EQ(whole.exitStatus, 0) << whole.err;
}

TEST(ImageFileFailures, ATruncatedInputIsAnErrorNotAGreyPicture) {
  ScratchFolder folder;
  WriteNoise(folder.Path("noise.jpg"), 256);
  OIIO::ImageSpec spec(256, 256, 4, OIIO::TypeDesc::HALF);
  WriteFixture(folder.Path("whole.exr"), spec, std::vector<float>(256 * 256 * 4, 0.5f));
  for (const char* name : {"noise.jpg", "whole.exr"}) {
    SCOPED_TRACE(name);
    const std::string whole = ReadTextFile(folder.Path(name));
    const std::string cut = folder.Path(std::string("cut-") + name);
    // Keeps the first two thirds of the bytes, so the file still begins like a real picture and
    // the loss shows up later in the data.
    WriteTextFile(cut, whole.substr(0, whole.size() * 2 / 3));
    const ToolRun run = RunTool({"render", "--background", cut, "-o", folder.Path("out.png")});
    EXPECT_EQ(run.exitStatus, 4) << run.err;
    EXPECT_EQ(Lines(run.err), 1) << run.err;
    EXPECT_NE(run.err.find("the file ends early"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder.Path("out.png")));
  }
}

TEST(OutputPaths, AnOutputOverAnInputNeedsForceAndTwoOutputsToOneFileAreRefused) {
  ScratchFolder folder;
  const std::string photo = folder.Path("photo.png");
  OIIO::ImageSpec spec(4, 2, 3, OIIO::TypeDesc::UINT8);
  WriteFixture(photo, spec, std::vector<float>(24, 0.25f));
  const std::string original = ReadTextFile(photo);
  // The extra "/./" makes a different string for the same file, so a check that merely compared
  // the paths as text would miss it.
  const std::string sameByAnotherName = folder.Folder() + "/./photo.png";
  // Refusals end with 2. --force lifts the one for writing over an input, as the last row shows,
  // but not the one for two outputs to one file, since one would destroy the other. The last row
  // also sets inputGamma so that the rewritten picture differs from the original.
  const struct {
    std::vector<std::string> arguments;
    int exitStatus;
    const char* says;
  } cases[] = {
      {{"--background", photo, "-o", sameByAnotherName}, 2, "would replace the background image"},
      {{"--foreground", photo, "-o", photo}, 2, "would replace the foreground image"},
      {{"--background", photo, "--save-scene", photo, "-o", folder.Path("out.png")}, 2, "would replace"},
      {{"--save-scene", folder.Path("out.png"), "-o", folder.Path("out.png"), "--force"}, 2, "are one file"},
      {{"--background", photo, "--set", "inputGamma=2", "-o", photo, "--force"}, 0, "wrote"},
  };
  for (const auto& each : cases) {
    std::vector<std::string> arguments = {"render"};
    arguments.insert(arguments.end(), each.arguments.begin(), each.arguments.end());
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.exitStatus, each.exitStatus) << each.says << ": " << run.err;
    EXPECT_NE((run.out + run.err).find(each.says), std::string::npos) << run.out << run.err;
    // The photo must be unchanged after every refusal and changed after the run that succeeds, so
    // both directions are checked in one comparison.
    EXPECT_EQ(ReadTextFile(photo) == original, each.exitStatus != 0) << each.says;
  }
  // Two of the refused rows name out.png as their output; its absence shows that they stopped
  // before writing it.
  EXPECT_FALSE(std::filesystem::exists(folder.Path("out.png")));
}
