// The preview's reduction by area and its viewer: what a canvas shows of a rendered picture.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "tools/editor/preview_picture.h"

namespace {

// A picture whose red is the pixel's x, green its y, blue constant.
RgbaImage Ramp(int width, int height, float blue = 0.5f) {
  RgbaImage image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.pixels.insert(image.pixels.end(), {float(x), float(y), blue, 1.0f});
  }
  return image;
}

TEST(PreviewReduction, EachPreviewPixelIsTheMeanOfTheAreaItCovers) {
  const RgbaImage ramp = Ramp(6, 4);
  const struct {
    PictureRegion region;
    int boxWidth, boxHeight;
    int width, height;       // what comes out
    float red00, green00;    // its first pixel
    float redLast;           // its last pixel of the first row
  } cases[] = {
      {{0, 0, 6, 4}, 3, 2, 3, 2, 0.5f, 0.5f, 4.5f},   // 2x2 blocks
      {{0, 0, 6, 4}, 4, 4, 4, 3, 1.0f / 3.0f, 0.25f, 14.0f / 3.0f},  // 1.5 x 1.33 pixels each: partial shares
      {{0, 0, 6, 4}, 100, 100, 6, 4, 0.0f, 0.0f, 5.0f}, // never enlarged
      {{2, 1, 4, 3}, 100, 100, 2, 2, 2.0f, 1.0f, 3.0f}, // a region at its own size: the pixels themselves
      {{-5, -5, 99, 99}, 6, 4, 6, 4, 0.0f, 0.0f, 5.0f}, // clamped to the picture
  };
  for (const auto& c : cases) {
    const ReducedPicture reduced = ReduceByArea(ramp, c.region, c.boxWidth, c.boxHeight);
    ASSERT_EQ(reduced.values.width, c.width) << c.boxWidth;
    ASSERT_EQ(reduced.values.height, c.height) << c.boxWidth;
    EXPECT_FLOAT_EQ(reduced.values.Pixel(0, 0)[0], c.red00) << c.boxWidth;
    EXPECT_FLOAT_EQ(reduced.values.Pixel(0, 0)[1], c.green00) << c.boxWidth;
    EXPECT_FLOAT_EQ(reduced.values.Pixel(c.width - 1, 0)[0], c.redLast) << c.boxWidth;
    EXPECT_FLOAT_EQ(reduced.values.Pixel(0, 0)[2], 0.5f);
  }
}

TEST(PreviewReduction, AnOutOfRangePixelFlagsThePreviewPixelThatCoversItEvenWhenTheMeanIsInRange) {
  RgbaImage picture = Ramp(4, 4, 0.5f);
  for (float& v : picture.pixels) v = 0.5f;
  picture.Pixel(1, 1)[1] = 1.5f;   // one component above 1
  picture.Pixel(2, 3)[2] = -0.25f; // one below 0
  const ReducedPicture reduced = ReduceByArea(picture, {0, 0, 4, 4}, 2, 2);
  EXPECT_LT(reduced.values.Pixel(0, 0)[1], 1.0f);
  EXPECT_EQ(reduced.clips[0], kAboveOne);
  EXPECT_EQ(reduced.clips[1], 0);
  EXPECT_EQ(reduced.clips[2], 0);
  EXPECT_EQ(reduced.clips[3], kBelowZero);
}

ReducedPicture OnePixel(float r, float g, float b) {
  RgbaImage picture{1, 1, {r, g, b, 1.0f}};
  return ReduceByArea(picture, {0, 0, 1, 1}, 1, 1);
}

TEST(PreviewViewer, WithNothingAskedTheBytesAreThoseOfAnEightBitFile) {
  const float values[] = {-1.0f, 0.0f, 0.001f, 0.5f, 0.998f, 1.0f, 7.0f, NAN};
  for (const float v : values) {
    const std::string bytes = ViewerBytes(OnePixel(v, v, v), {}, 1, nullptr);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), EightBitCode(v)) << v;
  }
  EXPECT_EQ(EightBitCode(0.5f), 128);
  EXPECT_EQ(EightBitCode(7.0f), 255);
  EXPECT_EQ(EightBitCode(NAN), 0);
}

TEST(PreviewViewer, ExposureComesBeforeTheGammaAndNeitherTouchesAlpha) {
  ViewerSettings viewer;
  viewer.exposureStops = 1.0f;  // twice as bright
  viewer.gamma = 2.0f;          // then the square root
  const std::string bytes = ViewerBytes(OnePixel(0.125f, 2.0f, -0.5f), viewer, 1, nullptr);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), EightBitCode(0.5f));  // sqrt(0.25)
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 255);
  EXPECT_EQ(static_cast<unsigned char>(bytes[2]), 0);
  EXPECT_EQ(static_cast<unsigned char>(bytes[3]), 255);
}

TEST(PreviewViewer, ClippingMarksStripeFlaggedPixelsAndCountThem) {
  RgbaImage picture{12, 1, {}};
  for (int x = 0; x < 12; ++x) picture.pixels.insert(picture.pixels.end(), {x < 6 ? 2.0f : -1.0f, 0.5f, 0.5f, 1.0f});
  const ReducedPicture reduced = ReduceByArea(picture, {0, 0, 12, 1}, 12, 1);
  ClipCounts counts;
  ViewerSettings viewer;
  viewer.markClipping = true;
  const std::string bytes = ViewerBytes(reduced, viewer, 1, &counts);
  EXPECT_EQ(counts.aboveOne, 6u);
  EXPECT_EQ(counts.belowZero, 6u);
  const auto rgb = [&](int x) {
    return std::vector<int>{static_cast<unsigned char>(bytes[x * 4]), static_cast<unsigned char>(bytes[x * 4 + 1]),
                            static_cast<unsigned char>(bytes[x * 4 + 2])};
  };
  EXPECT_EQ(rgb(0), (std::vector<int>{255, 0, 255}));  // above 1: magenta stripe
  EXPECT_EQ(rgb(3), (std::vector<int>{255, 128, 128})); // between stripes: the picture
  EXPECT_EQ(rgb(6), (std::vector<int>{0, 255, 255}));  // below 0: cyan stripe
  // Unmarked, the same picture shows only its values; the counts are still made.
  const std::string plain = ViewerBytes(reduced, {}, 1, &counts);
  EXPECT_EQ(static_cast<unsigned char>(plain[1]), 128);
  EXPECT_EQ(counts.aboveOne, 6u);
}

// Bands of rows on many threads must give the very values one thread gives: the preview's floats are compared with
// the render's bit for bit. The picture is large enough to be split, with values out of range and fractional shares.
TEST(PreviewReduction, ManyThreadsGiveTheValuesAndBytesOfOne) {
  RgbaImage picture{1013, 677, {}};
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(-0.25f, 1.5f);
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height * 4);
  for (float& v : picture.pixels) v = value(random);
  const struct {
    PictureRegion region;
    int boxWidth, boxHeight;
  } cases[] = {
      {{0, 0, 1013, 677}, 400, 300},    // shares of partly covered pixels in both directions
      {{0, 0, 1013, 677}, 2000, 2000},  // at its own size: copies
      {{17, 5, 990, 600}, 333, 211},
  };
  ViewerSettings viewer;
  viewer.exposureStops = 0.5f;
  viewer.gamma = 2.2f;
  viewer.markClipping = true;
  for (const auto& c : cases) {
    const ReducedPicture one = ReduceByArea(picture, c.region, c.boxWidth, c.boxHeight, 1);
    const ReducedPicture many = ReduceByArea(picture, c.region, c.boxWidth, c.boxHeight, 7);
    ASSERT_EQ(many.values.width, one.values.width);
    ASSERT_EQ(many.values.height, one.values.height);
    EXPECT_EQ(std::memcmp(many.values.pixels.data(), one.values.pixels.data(), one.values.pixels.size() * sizeof(float)), 0)
        << c.boxWidth;
    EXPECT_EQ(many.clips, one.clips) << c.boxWidth;
    ClipCounts countsOne, countsMany;
    EXPECT_EQ(ViewerBytes(many, viewer, 7, &countsMany), ViewerBytes(one, viewer, 1, &countsOne)) << c.boxWidth;
    EXPECT_EQ(countsMany.aboveOne, countsOne.aboveOne);
    EXPECT_EQ(countsMany.belowZero, countsOne.belowZero);
    EXPECT_GT(countsOne.aboveOne, 0u);
  }
}

}  // namespace
