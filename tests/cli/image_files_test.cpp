/*
 * Writes small pictures to a scratch folder and compares what comes back, through the tool's own
 * ReadImageFile or straight through OpenImageIO where the stored codes themselves matter. Each
 * round trip constructs an ImageFileWriter from a path and settings, calls Write once, and then
 * opens the same path. Refusals are compared by the ExitStatus that a thrown ToolError carries.
 * The last test writes no file: it samples the generated chart at fractional positions.
 */
#include "tools/images/image_files.h"

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "tests/cli/scratch_folder.h"
#include "tools/render/test_chart.h"
#include "tools/common/tool_error.h"

namespace {

// The values run RGBA by RGBA, and nothing here checks their number, so the caller must pass width
// * height * 4 of them: 12 for a 3x1 picture.
RgbaImage SmallImage(std::initializer_list<float> values, int width, int height) {
  RgbaImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(values);
  return image;
}

// No exception counts as success. An exception of another type than ToolError is not caught here,
// so it fails the test instead of passing for a status.
ExitStatus StatusOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ToolError& error) {
    return error.Status();
  }
  return ExitStatus::success;
}

}  // namespace

TEST(ImageFiles, OpenExrKeepsFloatsBitForBit) {
  ScratchFolder folder;
  const float inf = std::numeric_limits<float>::infinity();
  // Values that a narrower path would lose: 3e38 overflows a half, 1e-40 is below the smallest
  // normal float, and the third pixel has alpha 0, so its colour survives only if it is not
  // multiplied by alpha.
  const RgbaImage image = SmallImage({-0.5f, 1.5f, 0.1f, 0.3f, inf, -inf, std::nanf(""), 1.0f, 1e-40f, 65504.0f,
                                      3e38f, 0.0f},
                                     3, 1);
  ImageFileWriter writer(folder.Path("float.exr"), OutputSettings{});
  writer.Write(image);
  const RgbaImage back = ReadImageFile(folder.Path("float.exr"), "test image");
  ASSERT_EQ(back.width, 3);
  ASSERT_EQ(back.height, 1);
  // Compares bytes because a NaN never equals itself, so comparing the floats would fail even on a
  // perfect copy.
  EXPECT_EQ(std::memcmp(back.pixels.data(), image.pixels.data(), image.pixels.size() * sizeof(float)), 0);
}

TEST(ImageFiles, EightBitOutputRoundsAndClampsWithoutUndefinedConversions) {
  ScratchFolder folder;
  // Converting a NaN or an out-of-range float to an integer is undefined in C++, so the writer has
  // to settle -1, 2 and NaN before it converts. The second pixel has alpha 0 and its colour must
  // still be stored.
  const RgbaImage image = SmallImage({0.5f, -1.0f, 2.0f, 1.0f, std::nanf(""), 0.25f, 1.0f / 255.0f, 0.0f}, 2, 1);
  ImageFileWriter writer(folder.Path("eight.png"), OutputSettings{});
  writer.Write(image);
  // Read raw: without the hint OpenImageIO would premultiply the colour by alpha.
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto input = OIIO::ImageInput::open(folder.Path("eight.png"), &config);
  ASSERT_TRUE(input);
  EXPECT_EQ(input->spec().nchannels, 4);
  EXPECT_EQ(input->spec().format, OIIO::TypeDesc::UINT8);
  std::uint8_t raw[8];
  ASSERT_TRUE(input->read_image(0, 0, 0, 4, OIIO::TypeDesc::UINT8, raw));
  // 0.5 * 255 = 127.5 rounds up to 128 and 0.25 * 255 = 63.75 to 64; -1 and NaN become 0, and 2
  // becomes 255.
  const std::uint8_t expected[8] = {128, 0, 255, 255, 0, 64, 1, 0};
  EXPECT_EQ(std::memcmp(raw, expected, 8), 0);
}

TEST(ImageFiles, SixteenBitPngAndJpegReadBackAsTheFormatsHoldThem) {
  ScratchFolder folder;
  const RgbaImage image = SmallImage({0.2f, 0.4f, 0.6f, 0.5f}, 1, 1);
  // Alpha 0.5 is what tells the depths apart: in 8 bits it would come back as 128/255, about 0.002
  // off, while the tolerance is a single 16-bit step. The 0.2 red would fit both depths.
  ImageFileWriter png(folder.Path("sixteen.png"), OutputSettings{SampleDepth::uint16, {}, {}});
  png.Write(image);
  const RgbaImage back = ReadImageFile(folder.Path("sixteen.png"), "test image");
  // Straight alpha stays straight: the colour is not premultiplied on the way in or out.
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(back.pixels[static_cast<std::size_t>(c)], image.pixels[static_cast<std::size_t>(c)], 1.0 / 65535.0) << c;

  ImageFileWriter jpeg(folder.Path("photo.jpg"), OutputSettings{});
  jpeg.Write(image);
  const RgbaImage jpegBack = ReadImageFile(folder.Path("photo.jpg"), "test image");
  // JPEG is lossy, hence the wide tolerance. It still tells 0.2 from the 0.1 that multiplying by
  // the alpha of 0.5 would give.
  EXPECT_NEAR(jpegBack.pixels[0], 0.2f, 0.03f);
  EXPECT_EQ(jpegBack.pixels[3], 1.0f) << "JPEG has no alpha; it reads back opaque";
}

TEST(ImageFiles, GreyBecomesRgbAndGreyAlphaKeepsAlphaUnpremultiplied) {
  ScratchFolder folder;
  for (int channels : {1, 2}) {
    const std::string path = folder.Path("grey" + std::to_string(channels) + ".tif");
    auto output = OIIO::ImageOutput::create(path);
    OIIO::ImageSpec spec(2, 1, channels, OIIO::TypeDesc::FLOAT);
    if (channels == 2) spec.alpha_channel = 1;
    ASSERT_TRUE(output->open(path, spec));
    // One array serves both passes: a single channel uses only the first two values as two grey
    // pixels, while two channels read it as the grey and alpha pairs 0.25, 0.5 and 0.75, 1.
    const float pixels[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    ASSERT_TRUE(output->write_image(OIIO::TypeDesc::FLOAT, pixels));
    output->close();
    const RgbaImage image = ReadImageFile(path, "grey image");
    ASSERT_EQ(image.width, 2);
    if (channels == 1) {
      EXPECT_EQ(image.pixels, (std::vector<float>{0.25f, 0.25f, 0.25f, 1.0f, 0.5f, 0.5f, 0.5f, 1.0f}));
    } else {
      // TIFF alpha written without saying otherwise is premultiplied: the reader divides the grey by it.
      EXPECT_EQ(image.pixels, (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f, 0.75f, 0.75f, 0.75f, 1.0f}));
    }
  }
}

TEST(ImageFiles, RefusesBadFilesAndFormatsWithTheRightStatus) {
  ScratchFolder folder;
  // The PNG signature is intact here, so the damage shows only to a reader that goes on past it.
  WriteTextFile(folder.Path("corrupt.png"), "\x89PNG\r\n\x1a\nthis is not a picture");
  WriteTextFile(folder.Path("text.exr"), "plain text");
  {
    ImageFileWriter writer(folder.Path("whole.png"), OutputSettings{});
    writer.Write(MakeTestChart(64, 36));
  }
  const std::string whole = ReadTextFile(folder.Path("whole.png"));
  // Half of a valid file begins well and breaks off, so a failure in the middle of reading must be
  // reported too, not returned as a partly filled picture.
  WriteTextFile(folder.Path("truncated.png"), whole.substr(0, whole.size() / 2));

  EXPECT_EQ(StatusOf([&] { ReadImageFile(folder.Path("missing.png"), "background image"); }), ExitStatus::inputMissing);
  EXPECT_EQ(StatusOf([&] { ReadImageFile(folder.Folder(), "background image"); }), ExitStatus::inputMissing);
  EXPECT_EQ(StatusOf([&] { ReadImageFile(folder.Path("corrupt.png"), "background image"); }), ExitStatus::inputDamaged);
  EXPECT_EQ(StatusOf([&] { ReadImageFile(folder.Path("text.exr"), "background image"); }), ExitStatus::inputDamaged);
  EXPECT_EQ(StatusOf([&] { ReadImageFile(folder.Path("truncated.png"), "background image"); }), ExitStatus::inputDamaged);
  // Write is never called in these cases: an unknown or absent extension, or a depth the format
  // does not take, must be refused by the constructor.
  EXPECT_EQ(StatusOf([&] { ImageFileWriter(folder.Path("out.bmp"), OutputSettings{SampleDepth::formatDefault, {}, {}}); }), ExitStatus::usage);
  EXPECT_EQ(StatusOf([&] { ImageFileWriter(folder.Path("out"), OutputSettings{SampleDepth::formatDefault, {}, {}}); }), ExitStatus::usage);
  EXPECT_EQ(StatusOf([&] { ImageFileWriter(folder.Path("out.jpg"), OutputSettings{SampleDepth::uint16, {}, {}}); }), ExitStatus::usage);
  EXPECT_EQ(StatusOf([&] { ImageFileWriter(folder.Path("out.exr"), OutputSettings{SampleDepth::uint8, {}, {}}); }), ExitStatus::usage);
  EXPECT_EQ(StatusOf([&] { ParseSampleDepth("32"); }), ExitStatus::usage);
  EXPECT_EQ(StatusOf([&] { ImageFileWriter(folder.Path("no/such/out.png"), OutputSettings{SampleDepth::formatDefault, {}, {}}); }),
            ExitStatus::outputFailed);
  // Only the files this test made itself may remain, so a refused writer must leave nothing
  // behind. The comparison expects the names in alphabetical order.
  EXPECT_EQ(folder.Files(), (std::vector<std::string>{"corrupt.png", "text.exr", "truncated.png", "whole.png"}));
}

TEST(TestChart, HoldsItsBandsAtAnySize) {
  // Besides a large size, 37x11 does not divide evenly into bands, and 1x1 would expose a formula
  // that divides by width - 1.
  for (const auto& [width, height] : {std::pair{1024, 576}, std::pair{37, 11}, std::pair{1, 1}}) {
    const RgbaImage chart = MakeTestChart(width, height);
    ASSERT_EQ(chart.pixels.size(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 3; i < chart.pixels.size(); i += 4) ASSERT_EQ(chart.pixels[i], 1.0f);
  }
  const RgbaImage chart = MakeTestChart(kTestChartWidth, kTestChartHeight);
  // Both fractions must stay below 1, as 1.0 would give an index one past the last column or row;
  // the right end of the ramp is therefore taken at 0.999.
  auto at = [&](float u, float v) {
    return chart.Pixel(static_cast<int>(u * kTestChartWidth), static_cast<int>(v * kTestChartHeight));
  };
  // Top band: fully saturated hues; red at the left, green a third across.
  EXPECT_EQ(at(0.0f, 0.05f)[0], 1.0f);
  EXPECT_EQ(at(0.0f, 0.05f)[2], 0.0f);
  EXPECT_NEAR(at(1.0f / 3.0f, 0.05f)[1], 1.0f, 1e-6f);
  // Grey ramp: neutral and rising left to right, from near 0 to near 1.
  const float* left = at(0.0f, 0.55f);
  const float* right = at(0.999f, 0.55f);
  EXPECT_EQ(left[0], left[1]);
  EXPECT_EQ(left[1], left[2]);
  EXPECT_LT(left[0], 0.01f);
  EXPECT_GT(right[0], 0.99f);
  // Skin-like patches are warm (red above green above blue); the saturated row starts with pure red.
  const float* skin = at(1.5f / 6.0f, 0.77f);
  EXPECT_GT(skin[0], skin[1]);
  EXPECT_GT(skin[1], skin[2]);
  const float* red = at(0.5f / 6.0f, 0.93f);
  EXPECT_EQ(red[0], 1.0f);
  EXPECT_EQ(red[1], 0.0f);
  EXPECT_EQ(red[2], 0.0f);
}
