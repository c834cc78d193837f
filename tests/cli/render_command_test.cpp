// `huewright render` end to end: every pixel of a render is what `eval` gives for the same colours.

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "tests/cli/tool_process.h"
#include "tools/images/image_files.h"
#include "tools/common/value_text.h"

namespace {

// The floats are stored as given, so callers pass colour already multiplied by alpha. A failed
// ASSERT leaves only this function, and the calling test runs on.
void WriteExr(const std::string& path, int width, int height, const std::vector<float>& rgba) {
  auto output = OIIO::ImageOutput::create(path);
  ASSERT_TRUE(output);
  OIIO::ImageSpec spec(width, height, 4, OIIO::TypeDesc::FLOAT);
  ASSERT_TRUE(output->open(path, spec));
  ASSERT_TRUE(output->write_image(OIIO::TypeDesc::FLOAT, rgba.data()));
  output->close();
}

// The picture as the tool itself reads it: float RGBA, whatever the file's channels.
std::vector<float> ReadFloatPixels(const std::string& path, int& width, int& height) {
  // Width and height are overwritten on each call, so after several reads they describe the last
  // file.
  const RgbaImage image = ReadImageFile(path, "test output");
  width = image.width;
  height = image.height;
  return image.pixels;
}

// Both the samples fed to eval and the final comparison go through this one format, so values are
// rounded to text alike on both sides.
std::string Text(float value) { return FormatFloat9g(value); }

}  // namespace

// Renders two small pictures, then feeds eval the same colours one line a pixel in row order, and
// compares the two results. Both runs must get the same grade arguments.
TEST(Render, EveryPixelIsTheMapsColorForThatPixelsInputs) {
  ScratchFolder folder;
  // A background with values outside 0..1, and a one-pixel foreground of another size: every pixel samples it.
  const int width = 13, height = 7;
  std::vector<float> background;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Red runs from -0.25 at x 0 to 1.25 at x 12, and green reaches 1.2 in the last row.
      background.push_back(static_cast<float>(x) / 8.0f - 0.25f);
      background.push_back(static_cast<float>(y) / 5.0f);
      // Steps of 7 across and 3 down, modulo 11, keep neighbours apart: 0 at the corner, 0.7 to
      // its right, 0.3 below, so a shifted pixel shows.
      background.push_back(static_cast<float>((x * 7 + y * 3) % 11) / 10.0f);
      // Alpha cycles through 0.25, 0.5 and 0.75. It must not be 0, because the samples for eval
      // are divided by it.
      background.push_back(0.25f + static_cast<float>(x % 3) * 0.25f);
    }
  }
  const std::vector<float> foreground = {0.3f, 0.7f, 0.2f, 0.6f};
  WriteExr(folder.Path("background.exr"), width, height, background);
  WriteExr(folder.Path("foreground.exr"), 1, 1, foreground);

  const std::vector<std::string> grade = {"--preset", "demo", "--set", "redSource=FG", "--set", "globalOperation=Screen",
                                          "--set", "alphaOperation=Alpha", "--set", "map3Enabled=0"};
  std::vector<std::string> arguments = {"render", "--background", folder.Path("background.exr"), "--foreground",
                                        folder.Path("foreground.exr"), "-o", folder.Path("out.exr")};
  arguments.insert(arguments.end(), grade.begin(), grade.end());
  const ToolRun render = RunTool(arguments);
  ASSERT_EQ(render.exitStatus, 0) << render.err;
  // The output takes the background's size, not that of the 1x1 foreground.
  EXPECT_NE(render.out.find("rendered 13x7"), std::string::npos) << render.out;

  // OpenEXR colour is premultiplied: the map sees it divided by alpha, and its result is multiplied again.
  auto straight = [](const float* rgba) {
    // For the first pixel, red -0.25 over alpha 0.25 gives -1; the foreground's 0.3 over 0.6 gives
    // 0.5. The comparison below is exact, so this float division has to round as the tool's own
    // does.
    return Text(rgba[0] / rgba[3]) + " " + Text(rgba[1] / rgba[3]) + " " + Text(rgba[2] / rgba[3]) + " " + Text(rgba[3]);
  };
  std::string samples;
  for (std::size_t i = 0; i < background.size(); i += 4) {
    // Each line holds the background, the foreground and a third colour of zeros; render is given
    // only two pictures, and the grade sets map3Enabled=0.
    samples += straight(&background[i]) + "  " + straight(foreground.data()) + "  0 0 0 0\n";
  }
  std::vector<std::string> evalArguments = {"eval"};
  evalArguments.insert(evalArguments.end(), grade.begin(), grade.end());
  const ToolRun eval = RunTool(evalArguments, samples);
  ASSERT_EQ(eval.exitStatus, 0) << eval.err;

  // Opened with OpenImageIO directly rather than ReadFloatPixels, to see the stored premultiplied
  // colour and the file's real channel count.
  auto file = OIIO::ImageInput::open(folder.Path("out.exr"));
  ASSERT_TRUE(file);
  ASSERT_EQ(file->spec().width, width);
  ASSERT_EQ(file->spec().height, height);
  ASSERT_EQ(file->spec().nchannels, 4);
  std::vector<float> rendered(background.size());
  ASSERT_TRUE(file->read_image(0, 0, 0, 4, OIIO::TypeDesc::FLOAT, rendered.data()));
  std::istringstream lines(eval.out);
  bool anyChanged = false;
  for (std::size_t i = 0; i < rendered.size(); i += 4) {
    float color[4] = {};
    ASSERT_TRUE(lines >> color[0] >> color[1] >> color[2] >> color[3]) << "eval gave too few lines";
    const std::string expected = Text(color[0] * color[3]) + " " + Text(color[1] * color[3]) + " " +
                                 Text(color[2] * color[3]) + " " + Text(color[3]);
    const std::string actual = Text(rendered[i]) + " " + Text(rendered[i + 1]) + " " + Text(rendered[i + 2]) + " " +
                               Text(rendered[i + 3]);
    // Stops at the first wrong pixel and names its place: i = 60 is pixel 15, which is x 2, y 1 in
    // rows of 13.
    ASSERT_EQ(actual, expected) << "pixel " << (i / 4) % width << "," << (i / 4) / width;
    // Both sides are premultiplied as stored, so green can be compared directly; one changed pixel
    // is enough.
    anyChanged = anyChanged || rendered[i + 1] != background[i + 1];
  }
  EXPECT_TRUE(anyChanged) << "the grade changed nothing: the test would not see a wrong pixel mapping";
}

TEST(Render, TheChartIsTheBackgroundWhenNoImageIsGivenAndSizeFollowsTheOption) {
  ScratchFolder folder;
  const ToolRun chart = RunTool({"render", "-o", folder.Path("chart.exr")});
  ASSERT_EQ(chart.exitStatus, 0) << chart.err;
  int width = 0, height = 0;
  const std::vector<float> pixels = ReadFloatPixels(folder.Path("chart.exr"), width, height);
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 576);
  // The top-left corner of the chart is its red hue band; the default map passes it through.
  ASSERT_FALSE(pixels.empty());
  EXPECT_GT(pixels[0], 0.9f);
  EXPECT_LT(pixels[2], 0.1f);

  const ToolRun sized = RunTool({"render", "--size", "320x90", "--threads", "3", "-o", folder.Path("small.png")});
  ASSERT_EQ(sized.exitStatus, 0) << sized.err;
  EXPECT_NE(sized.out.find("rendered 320x90 on 3 threads"), std::string::npos) << sized.out;
  // Until this call width and height still hold the chart's 1024 and 576.
  ReadFloatPixels(folder.Path("small.png"), width, height);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 90);
  EXPECT_EQ(folder.Files(), (std::vector<std::string>{"chart.exr", "small.png"})) << "no temporary files left";
}

TEST(Render, ManyThreadsStreamingRowsToTheFileGiveTheOneThreadPicture) {
  // Wide enough that the rows waiting for the file fill the tool's window several times over; threads finishing
  // rows out of order must not change the file (where rows land in the window is checked in-process).
  ScratchFolder folder;
  const ToolRun one = RunTool({"render", "--preset", "demo", "--size", "4096x700", "--threads", "1", "-o", folder.Path("one.exr")});
  const ToolRun many = RunTool({"render", "--preset", "demo", "--size", "4096x700", "--threads", "15", "-o", folder.Path("many.exr")});
  ASSERT_EQ(one.exitStatus, 0) << one.err;
  ASSERT_EQ(many.exitStatus, 0) << many.err;
  int width = 0, height = 0;
  const std::vector<float> onePixels = ReadFloatPixels(folder.Path("one.exr"), width, height);
  // Checked before the next read overwrites height; it also keeps two empty reads from passing as
  // equal pictures.
  ASSERT_EQ(height, 700);
  EXPECT_TRUE(onePixels == ReadFloatPixels(folder.Path("many.exr"), width, height));
}

TEST(Render, APhotoKeepsItsSizeAndTheGradeChangesIt) {
  ScratchFolder folder;
  const std::string photo = std::string(HUEWRIGHT_TEST_DATA) + "/astronaut.png";
  const ToolRun plain = RunTool({"render", "--background", photo, "-o", folder.Path("plain.png")});
  const ToolRun graded = RunTool({"render", "--background", photo, "--preset", "demo", "-o", folder.Path("graded.png")});
  ASSERT_EQ(plain.exitStatus, 0) << plain.err;
  ASSERT_EQ(graded.exitStatus, 0) << graded.err;
  int width = 0, height = 0;
  const std::vector<float> original = ReadFloatPixels(photo, width, height);
  const std::vector<float> passed = ReadFloatPixels(folder.Path("plain.png"), width, height);
  const std::vector<float> changed = ReadFloatPixels(folder.Path("graded.png"), width, height);
  // These are the size of graded.png, the last file read. The plain render is tied to it by the
  // equal float counts below.
  EXPECT_EQ(width, 512);
  EXPECT_EQ(height, 512);
  ASSERT_EQ(passed.size(), changed.size());
  double plainDifference = 0.0, gradeDifference = 0.0;
  // All three pictures share the index i, so the photo must hold as many floats as the renders.
  for (std::size_t i = 0; i < passed.size(); ++i) {
    // Alpha is left out of the sums, which is why the sample count below takes three quarters of
    // the floats: 512 x 512 x 4 x 0.75 = 786432.
    if (i % 4 == 3) continue;
    plainDifference += static_cast<double>(std::fabs(passed[i] - original[i]));
    gradeDifference += static_cast<double>(std::fabs(changed[i] - original[i]));
  }
  const double samples = static_cast<double>(passed.size()) * 0.75;
  // The default map only nudges saturation where the range weights overlap; the demo grade moves colours visibly.
  EXPECT_LT(plainDifference / samples, 0.01);
  // Both limits are mean differences per colour sample, on a scale where 1 is full range: 0.01 is
  // about 2.6 codes of 255, and 0.03 about 7.7.
  EXPECT_GT(gradeDifference / samples, 0.03);
}
