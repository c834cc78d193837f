// Colour spaces: pictures converted into the grading space before the map and into the output space after it,
// checked against OpenImageIO's own oiiotool doing the conversions around a plain render.

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "tests/cli/tool_process.h"
#include "tests/shared/run_quietly.h"

namespace {

const std::string kPhoto = std::string(HUEWRIGHT_TEST_DATA) + "/astronaut.png";

using huewright::testing::RunQuietly;

// The largest difference of any colour channel of two pictures of one size (infinity when they cannot be read or
// differ in size).
float LargestDifference(const std::string& a, const std::string& b) {
  OIIO::ImageBuf first(a), second(b);
  if (!first.read(0, 0, true, OIIO::TypeDesc::FLOAT) || !second.read(0, 0, true, OIIO::TypeDesc::FLOAT) ||
      first.spec().width != second.spec().width || first.spec().height != second.spec().height ||
      first.nchannels() < 3 || second.nchannels() < 3) {
    return INFINITY;
  }
  float largest = 0.0f;
  for (OIIO::ImageBuf::ConstIterator<float> p(first), q(second); !p.done() && !q.done(); ++p, ++q) {
    for (int c = 0; c < 3; ++c) largest = std::max(largest, std::fabs(p[c] - q[c]));
  }
  return largest;
}

// The colour space a file says it is in: OpenImageIO takes every OpenEXR file for "Linear", so the tool's files
// say it in an attribute of their own as well.
std::string ColorSpaceTag(const std::string& path) {
  OIIO::ImageBuf picture(path);
  if (!picture.init_spec(path, 0, 0)) return "(unreadable)";
  return picture.spec().get_string_attribute("colorSpace", picture.spec().get_string_attribute("oiio:ColorSpace"));
}

}  // namespace

TEST(ColorSpaces, GradingInLinearMatchesOiiotoolConvertingAroundAPlainRender) {
  ScratchFolder folder;
  const std::vector<std::string> grade = {"--preset", "demo", "--quiet"};
  // huewright converting: sRGB picture -> linear -> the map -> sRGB.
  std::vector<std::string> converted = {"render", "--background", kPhoto, "--colorspace-in", "linear",
                                        "--colorspace-out", "sRGB", "--depth", "16", "-o", folder.Path("ours.png")};
  converted.insert(converted.end(), grade.begin(), grade.end());
  const ToolRun ours = RunTool(converted);
  ASSERT_EQ(ours.exitStatus, 0) << ours.err;

  // oiiotool converting around a render that converts nothing.
  ASSERT_EQ(RunQuietly({"oiiotool", kPhoto, "--colorconvert", "sRGB", "linear", "-d", "float", "-o",
                        folder.Path("linear.exr")}), 0);
  std::vector<std::string> plain = {"render", "--background", folder.Path("linear.exr"), "--depth", "float", "-o",
                                    folder.Path("graded-linear.exr")};
  plain.insert(plain.end(), grade.begin(), grade.end());
  const ToolRun middle = RunTool(plain);
  ASSERT_EQ(middle.exitStatus, 0) << middle.err;
  ASSERT_EQ(RunQuietly({"oiiotool", folder.Path("graded-linear.exr"), "--colorconvert", "linear", "sRGB", "-d",
                        "uint16", "-o", folder.Path("theirs.png")}), 0);

  // Within two steps of 16 bits: the same conversions, rounded once each way.
  EXPECT_LE(LargestDifference(folder.Path("ours.png"), folder.Path("theirs.png")), 2.0f / 65535.0f);
  // The conversions matter: the grade done on the stored values is far from it.
  std::vector<std::string> asStored = {"render", "--background", kPhoto, "--depth", "16", "-o", folder.Path("stored.png")};
  asStored.insert(asStored.end(), grade.begin(), grade.end());
  ASSERT_EQ(RunTool(asStored).exitStatus, 0);
  EXPECT_GT(LargestDifference(folder.Path("ours.png"), folder.Path("stored.png")), 0.05f);
}

TEST(ColorSpaces, OutputsAreTaggedWithTheSpaceTheyAreWrittenIn) {
  ScratchFolder folder;
  const struct {
    std::vector<std::string> options;
    const char* tag;
  } cases[] = {
      {{"--colorspace-out", "linear"}, "linear"},  // from the picture's sRGB
      {{"--colorspace-in", "linear"}, "linear"},   // graded and written in linear
      {{"--colorspace-in", "linear", "--colorspace-out", "srgb"}, "sRGB"},
  };
  int made = 0;
  for (const auto& c : cases) {
    // A name of its own for each: OpenImageIO's image cache remembers files by name.
    const std::string output = folder.Path("out" + std::to_string(++made) + ".exr");
    std::vector<std::string> arguments = {"render", "--quiet", "--background", kPhoto, "-o", output};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ToolRun run = RunTool(arguments);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(ColorSpaceTag(output), c.tag) << c.options.back();
  }
  // Converted to linear by huewright equals converted by oiiotool (a few pixels differ by up to 7e-4, less than a
  // fifth of an 8-bit step; the conversion itself moves values by up to 0.2).
  ASSERT_EQ(RunQuietly({"oiiotool", kPhoto, "--colorconvert", "sRGB", "linear", "-d", "float", "-o",
                        folder.Path("theirs.exr")}), 0);
  ASSERT_EQ(RunTool({"render", "--quiet", "--background", kPhoto, "--colorspace-out", "linear", "--depth", "float",
                     "-o", folder.Path("ours.exr")}).exitStatus, 0);
  EXPECT_LE(LargestDifference(folder.Path("ours.exr"), folder.Path("theirs.exr")), 1e-3f);
}

TEST(ColorSpaces, InfoListsTheSpacesAndBadNamesOrConfigsAreRefused) {
  const ToolRun listing = RunTool({"info", "--colorspaces"});
  ASSERT_EQ(listing.exitStatus, 0) << listing.err;
  EXPECT_NE(listing.out.find("sRGB\n"), std::string::npos) << listing.out;
  EXPECT_NE(listing.out.find("linear\n"), std::string::npos) << listing.out;

  ScratchFolder folder;
  const ToolRun unknown = RunTool({"render", "--colorspace-in", "lienar", "-o", folder.Path("out.png")});
  EXPECT_EQ(unknown.exitStatus, 2);
  EXPECT_NE(unknown.err.find("--colorspace-in \"lienar\" is not a colour space"), std::string::npos) << unknown.err;
  EXPECT_NE(unknown.err.find("did you mean linear"), std::string::npos) << unknown.err;
  const ToolRun badConfig =
      RunTool({"render", "--colorconfig", folder.Path("none.ocio"), "--colorspace-in", "linear", "-o", folder.Path("out.png")});
  EXPECT_EQ(badConfig.exitStatus, 4);
  EXPECT_NE(badConfig.err.find("cannot read the colour config"), std::string::npos) << badConfig.err;
  EXPECT_FALSE(std::filesystem::exists(folder.Path("out.png")));
}

TEST(ColorSpaces, AStudioConfigGivesItsOwnSpaces) {
  ScratchFolder folder;
  // A config of our own: "squared" holds the square root of scene-linear values.
  WriteTextFile(folder.Path("studio.ocio"),
                "ocio_profile_version: 2\n"
                "roles:\n  default: raw\n  scene_linear: lin\n"
                "file_rules:\n  - !<Rule> {name: Default, colorspace: raw}\n"
                "displays:\n  screen:\n    - !<View> {name: Raw, colorspace: raw}\n"
                "colorspaces:\n"
                "  - !<ColorSpace>\n    name: raw\n    isdata: true\n"
                "  - !<ColorSpace>\n    name: lin\n"
                "  - !<ColorSpace>\n    name: squared\n    aliases: [sq]\n"
                "    to_scene_reference: !<ExponentTransform> {value: [2, 2, 2, 1]}\n");
  const ToolRun listing = RunTool({"info", "--colorspaces", "--colorconfig", folder.Path("studio.ocio")});
  ASSERT_EQ(listing.exitStatus, 0) << listing.err;
  EXPECT_EQ(listing.out, "raw\nlin\nsquared (sq)\n");

  {
    const float grey[4] = {0.5f, 0.25f, 0.75f, 1.0f};
    auto out = OIIO::ImageOutput::create(folder.Path("plate.exr"));
    OIIO::ImageSpec spec(1, 1, 4, OIIO::TypeDesc::FLOAT);
    spec.attribute("colorSpace", "squared");
    ASSERT_TRUE(out && out->open(folder.Path("plate.exr"), spec) && out->write_image(OIIO::TypeDesc::FLOAT, grey));
    out->close();
  }
  const ToolRun run = RunTool({"render", "--quiet", "--colorconfig", folder.Path("studio.ocio"), "--background",
                               folder.Path("plate.exr"), "--colorspace-in", "lin", "-o", folder.Path("graded.exr")});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  OIIO::ImageBuf graded(folder.Path("graded.exr"));
  ASSERT_TRUE(graded.read(0, 0, true, OIIO::TypeDesc::FLOAT));
  float rgba[4] = {};
  graded.getpixel(0, 0, rgba, 4);
  EXPECT_FLOAT_EQ(rgba[0], 0.25f);
  EXPECT_FLOAT_EQ(rgba[1], 0.0625f);
  EXPECT_FLOAT_EQ(rgba[2], 0.5625f);
  EXPECT_EQ(ColorSpaceTag(folder.Path("graded.exr")), "lin");

  // A file in a space the config does not know cannot be converted.
  const ToolRun foreign = RunTool({"render", "--colorconfig", folder.Path("studio.ocio"), "--background", kPhoto,
                                   "--colorspace-in", "lin", "-o", folder.Path("foreign.png")});
  EXPECT_EQ(foreign.exitStatus, 1);
  EXPECT_NE(foreign.err.find("is in \"sRGB\", which the colour config"), std::string::npos) << foreign.err;
}
