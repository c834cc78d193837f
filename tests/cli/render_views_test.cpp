// `huewright render --view`: the range weights, the split and the difference views, pixel by pixel.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/cli/tool_process.h"
#include "tools/images/image_files.h"

namespace {

// A background of the given float RGB pixels in one row, alpha 1, as an EXR file.
void WriteBackground(const std::string& path, const std::vector<std::array<float, 3>>& colors) {
  // Values go in as given, unclamped. An empty list would give an image of width 0.
  RgbaImage image;
  image.width = static_cast<int>(colors.size());
  image.height = 1;
  for (const auto& c : colors) image.pixels.insert(image.pixels.end(), {c[0], c[1], c[2], 1.0f});
  // float32 keeps 1.3 and -0.1 as they are. The tests compare pixels with EXPECT_EQ, so a depth
  // that rounds or clips would spoil the expected values.
  ImageFileWriter writer(path, SampleDepth::float32);
  writer.Write(image);
}

// Runs `render` with the caller's options after the fixed ones and reads the written file back. A
// failed run is a non-fatal EXPECT, so the read is still tried and the tool's stderr shows in the
// test log.
RgbaImage Render(const std::vector<std::string>& options, const std::string& out) {
  std::vector<std::string> arguments = {"render", "--quiet", "-o", out};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const ToolRun run = RunTool(arguments);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  return ReadImageFile(out, "view");
}

// Members are initialised in the order they are declared: `background` needs `folder`, and `grade`
// needs `background`. gtest builds a new fixture for each test, so a test may overwrite the
// background file without touching the others.
class RenderViews : public ::testing::Test {
 protected:
  void SetUp() override {
    // Values outside 0..1 too: the views keep what the grade gives.
    WriteBackground(background, {{0.05f, 0.1f, 0.2f}, {0.9f, 0.4f, 0.1f}, {0.5f, 0.5f, 0.5f}, {1.3f, 0.8f, -0.1f},
                                 {0.2f, 0.7f, 0.3f}, {0.0f, 0.0f, 0.0f}, {0.6f, 0.6f, 0.9f}, {0.3f, 0.2f, 0.1f},
                                 {0.95f, 0.95f, 0.9f}, {0.15f, 0.45f, 0.75f}});
    // The background is read back from the file, not kept from the list above, so it passes
    // through the same reader as the views it is compared with.
    ungraded = ReadImageFile(background, "background");
  }
  ScratchFolder folder;
  const std::string background = folder.Path("background.exr");
  const std::vector<std::string> grade = {"--background", background, "--preset", "demo"};
  RgbaImage ungraded;
};

TEST_F(RenderViews, SplitPutsTheUngradedPixelsLeftOfTheLine) {
  // The plain render is the reference for the pixels right of the line. It uses the same options
  // as the split runs, without the view.
  const RgbaImage graded = Render(grade, folder.Path("graded.exr"));
  for (const float split : {0.5f, 0.27f, 0.0f, 1.0f}) {
    std::vector<std::string> options = grade;
    // std::to_string writes six decimals, so 0.27f reaches the tool as "0.270000". No pixel centre
    // of the ten lies between that and the float, so both sides pick the same pixels.
    options.insert(options.end(), {"--view", "split", "--split", std::to_string(split)});
    const RgbaImage view = Render(options, folder.Path("split.exr"));
    ASSERT_EQ(view.pixels.size(), graded.pixels.size());
    for (int x = 0; x < view.width; ++x) {
      // A pixel belongs to the side its centre is on. With 10 pixels and split 0.27, x = 2 has its
      // centre at 0.25 and is ungraded, while x = 3 at 0.35 is graded. Split 0 leaves no pixel
      // ungraded and split 1 leaves none graded, the last centre being 0.95.
      const bool left = (x + 0.5) / view.width < static_cast<double>(split);
      const float* expected = left ? ungraded.Pixel(x, 0) : graded.Pixel(x, 0);
      for (int c = 0; c < 4; ++c) EXPECT_EQ(view.Pixel(x, 0)[c], expected[c]) << "split " << split << " x " << x;
    }
  }
}

TEST_F(RenderViews, DifferenceIsTheScaledAbsoluteDifference) {
  const RgbaImage graded = Render(grade, folder.Path("graded.exr"));
  // The empty option stands for a run without --difference-scale, so the 4 beside it pins the
  // default factor.
  for (const auto& [scaleOption, scale] : std::vector<std::pair<std::string, float>>{{"", 4.0f}, {"10", 10.0f}}) {
    std::vector<std::string> options = grade;
    options.insert(options.end(), {"--view", "difference"});
    if (!scaleOption.empty()) options.insert(options.end(), {"--difference-scale", scaleOption});
    const RgbaImage view = Render(options, folder.Path("difference.exr"));
    ASSERT_EQ(view.pixels.size(), graded.pixels.size());
    for (int x = 0; x < view.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        // The expected value is worked out in float, difference first and scale second. The
        // comparison is exact, so another order or a double here could differ in the last bit.
        EXPECT_EQ(view.Pixel(x, 0)[c], std::fabs(graded.Pixel(x, 0)[c] - ungraded.Pixel(x, 0)[c]) * scale) << x;
      }
      // Alpha is not differenced: the view must come out opaque.
      EXPECT_EQ(view.Pixel(x, 0)[3], 1.0f);
    }
  }
}

// Highlights red, midtones green, shadows blue: the weights the range stages give each pixel's lightness (the
// default range shape's table), taken after the global operation and before the levels.
TEST_F(RenderViews, RangesShowTheRangeWeightsOfEachPixel) {
  struct Case {
    std::array<float, 3> color;
    float shadows, midtones, highlights;
  };
  // The weights fit a lightness of (max + min) / 2. (0.5, 0, 0) and (0.1, 0.3, 0.4) both give 0.25
  // and share the weights 0.5, 0.5, 0; (1, 0.5, 0.5) gives 0.75 and mirrors them. Black and white
  // keep a midtone weight of 0.001, not 0, and -0.5 weighs the same as black.
  const Case cases[] = {{{0.0f, 0.0f, 0.0f}, 1, 0.001f, 0},       {{0.5f, 0.0f, 0.0f}, 0.5f, 0.5f, 0},
                        {{0.5f, 0.5f, 0.5f}, 0, 0.999f, 0},       {{1.0f, 0.5f, 0.5f}, 0, 0.5f, 0.5f},
                        {{1.0f, 1.0f, 1.0f}, 0, 0.001f, 1},       {{-0.5f, -0.5f, -0.5f}, 1, 0.001f, 0},
                        {{0.1f, 0.3f, 0.4f}, 0.5f, 0.5f, 0}};
  std::vector<std::array<float, 3>> colors;
  for (const Case& c : cases) colors.push_back(c.color);
  // Replaces the picture SetUp wrote, one pixel for each case, so x is also the index into
  // `cases`.
  WriteBackground(background, colors);
  for (const bool inverted : {false, true}) {
    // Invert + Copy turns lightness L into 1 - L, so the shadows and highlights swap; the levels change nothing.
    std::vector<std::string> options = {"--background", background, "--view", "ranges", "--set", "inputGamma=3"};
    if (inverted) options.insert(options.end(), {"--set", "globalOperation=Invert + Copy"});
    const RgbaImage view = Render(options, folder.Path("ranges.exr"));
    ASSERT_EQ(view.width, static_cast<int>(std::size(cases)));
    for (int x = 0; x < view.width; ++x) {
      const Case& c = cases[x];
      const float* pixel = view.Pixel(x, 0);
      // The inverted run swaps the expected ends and leaves green alone, because the midtone
      // weights are symmetric: lightness 0.25 becomes 0.75 and both weigh 0.5.
      EXPECT_NEAR(pixel[0], inverted ? c.shadows : c.highlights, 1e-5f) << x << (inverted ? " inverted" : "");
      EXPECT_NEAR(pixel[1], c.midtones, 1e-5f) << x;
      EXPECT_NEAR(pixel[2], inverted ? c.highlights : c.shadows, 1e-5f) << x << (inverted ? " inverted" : "");
      EXPECT_EQ(pixel[3], 1.0f);
    }
  }
}

TEST_F(RenderViews, RefusesUnknownViewsAndOptionsOfAnotherView) {
  // Each row pairs the options with a part of the message stderr must hold. An option belonging to
  // a view that was not chosen is refused, not ignored, and numbers out of range are quoted back
  // as typed.
  const struct {
    std::vector<std::string> options;
    const char* named;
  } cases[] = {
      {{"--view", "before"}, "unknown view \"before\""},
      {{"--split", "0.3"}, "--split moves the split view's line; add --view split"},
      {{"--view", "split", "--split", "1.5"}, "--split \"1.5\" is out of range"},
      {{"--view", "split", "--difference-scale", "2"}, "add --view difference"},
      {{"--view", "difference", "--difference-scale", "-1"}, "--difference-scale \"-1\" is out of range"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"render", "-o", folder.Path("view.png")};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.exitStatus, 2) << c.named;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    // The refusal has to come before any output is written.
    EXPECT_FALSE(std::filesystem::exists(folder.Path("view.png")));
  }
}

}  // namespace
