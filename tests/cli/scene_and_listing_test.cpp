// Scenes saved and loaded through the map's own Save/Load, and what params and info show of the module.

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <sstream>

#include "sdk/param_block.h"
#include "tests/cli/fade_scene.h"
#include "tests/cli/tool_process.h"
#include "tools/session/plugin_session.h"

namespace {

// The picture's RGB as float bytes: a scene keeps the images, not the channels of the files they came from.
std::string PixelBytes(const std::string& path) {
  // A file that can't be opened gives an empty string. Two such failures would compare equal, so a
  // caller must first check that one side is not empty.
  auto input = OIIO::ImageInput::open(path);
  if (!input) return "";
  const auto& spec = input->spec();
  std::string bytes(static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(spec.height) * 3 * sizeof(float), '\0');
  // Channels 0 up to but not including 3 are read, which leaves out alpha, and are converted to
  // float whatever the file holds. The buffer above must fit exactly that: 300x200 pixels take 300
  // * 200 * 3 * 4 = 720,000 bytes.
  input->read_image(0, 0, 0, 3, OIIO::TypeDesc::FLOAT, bytes.data());
  return bytes;
}

// The params row of one parameter, split into its columns (two or more spaces apart).
std::string ParamsRow(const std::string& listing, const std::string& name) {
  // Returns the whole line, unsplit. The callers search it with find(), often with the spaces
  // around a value to match a complete column.
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string id, internalName;
    words >> id >> internalName;
    // The second word must equal the name exactly, so a name that merely appears in a description
    // or an item list doesn't match.
    if (internalName == name) return line;
  }
  // No such row gives an empty string, in which the callers' find() fails, so a missing parameter
  // fails the test.
  return "";
}

}  // namespace

TEST(Scene, ASavedSceneRendersTheSameImageBitForBit) {
  ScratchFolder folder;
  const std::string photo = std::string(HUEWRIGHT_TEST_DATA) + "/astronaut.png";
  // The settings cover different kinds of parameter: two lists set by item name, a number, a
  // colour and a preset, with an image as the background.
  const ToolRun first = RunTool({"render", "--background", photo, "--size", "300x200", "--preset", "demo", "--set",
                                 "globalOperation=Screen", "--set", "hueOffsetMaster=0.1", "--set", "color2=0.1,0.8,0.3",
                                 "--set", "greenSource=FG", "--save-scene", folder.Path("grade.hws"), "-o",
                                 folder.Path("first.exr")});
  ASSERT_EQ(first.exitStatus, 0) << first.err;
  // Neither the photo nor a setting is passed again; they have to come out of the scene file. Only
  // the size is repeated, so that both pictures have the same number of pixels.
  const ToolRun again = RunTool({"render", "--scene", folder.Path("grade.hws"), "--size", "300x200", "-o",
                                 folder.Path("again.exr")});
  ASSERT_EQ(again.exitStatus, 0) << again.err;
  const std::string firstPixels = PixelBytes(folder.Path("first.exr"));
  ASSERT_FALSE(firstPixels.empty());
  // Comparing inside EXPECT_TRUE makes a mismatch print the message and not 720,000 raw bytes.
  EXPECT_TRUE(firstPixels == PixelBytes(folder.Path("again.exr"))) << "the reloaded scene renders differently";

  // Without the scene the same size renders differently, so the comparison above depends on what the scene held.
  const ToolRun plain = RunTool({"render", "--background", photo, "--size", "300x200", "-o", folder.Path("plain.exr")});
  ASSERT_EQ(plain.exitStatus, 0) << plain.err;
  EXPECT_FALSE(firstPixels == PixelBytes(folder.Path("plain.exr")));

  // The scene holds the settings as the block stores them.
  const ToolRun listing = RunTool({"params", "--scene", folder.Path("grade.hws")});
  ASSERT_EQ(listing.exitStatus, 0) << listing.err;
  EXPECT_NE(ParamsRow(listing.out, "globalOperation").find("1 (Screen)"), std::string::npos) << listing.out;
  // The two spaces on each side make 0.1 the complete column, so 0.15 or a longer float such as
  // 0.100000001 would not pass.
  EXPECT_NE(ParamsRow(listing.out, "hueOffsetMaster").find("  0.1  "), std::string::npos) << listing.out;
  EXPECT_NE(ParamsRow(listing.out, "color2").find("0.1,0.8,0.3"), std::string::npos) << listing.out;
  // The scene keeps the photo at its own 512x512, although the render was 300x200.
  EXPECT_NE(ParamsRow(listing.out, "map1").find("Image 512x512"), std::string::npos) << listing.out;
}

TEST(Scene, AnimatedSettingsFollowTheTimeOption) {
  ScratchFolder folder;
  // A fatal failure inside the helper returns from the helper only; this macro makes it end the
  // test too, before a missing scene is used.
  ASSERT_NO_FATAL_FAILURE(SaveBlendFadeScene(folder.Path("animated.hws")));
  // With the four sources on FG and the first two colours of the sample at 0 and 1, the result
  // shows the blend amount directly in each channel.
  const std::vector<std::string> sources = {"--set", "redSource=FG", "--set", "greenSource=FG", "--set", "blueSource=FG",
                                            "--set", "alphaSource=FG", "--set", "alphaOperation=Alpha"};
  const std::string sample = "0 0 0 0  1 1 1 1  0 0 0 1\n";
  // The expected values lie on one straight line: 0 at time 0, 0.25 at 1200 (listed below) and 0.5
  // at 2400. Time -100 lies before the fade and must give the starting value, not a negative one.
  for (const auto& [time, expected] : {std::pair{"0", "0 0 0 0\n"}, std::pair{"2400", "0.5 0.5 0.5 0.5\n"},
                                       std::pair{"-100", "0 0 0 0\n"}}) {
    std::vector<std::string> arguments = {"eval", "--scene", folder.Path("animated.hws"), "--time", time};
    // These settings are applied on top of the loaded scene and leave its animated blend alone.
    arguments.insert(arguments.end(), sources.begin(), sources.end());
    const ToolRun run = RunTool(arguments, sample);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, expected) << "time " << time;
  }
  // The listing shows the value at the time asked for, not the one at time 0.
  const ToolRun listing = RunTool({"params", "--scene", folder.Path("animated.hws"), "--time", "1200"});
  EXPECT_NE(ParamsRow(listing.out, "blend").find("  0.25  "), std::string::npos) << ParamsRow(listing.out, "blend");
}

TEST(Params, ListsAllFiftyWithTheirDescriptionsAndCurrentValues) {
  const ToolRun run = RunTool({"params", "--set", "blend=0.5", "--set", "redOperation=Luminance"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  int rows = 0;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    int id = -1;
    // A row counts when its first word reads as an integer. Headings and the "items:" lines start
    // with text, so the extraction fails and they are skipped.
    if (words >> id) ++rows;
  }
  EXPECT_EQ(rows, 50);
  const std::string blend = ParamsRow(run.out, "blend");
  EXPECT_NE(blend.find("BlendValue"), std::string::npos) << blend;
  EXPECT_NE(blend.find("float*"), std::string::npos) << blend;
  EXPECT_NE(blend.find("0.5  "), std::string::npos) << "current value: " << blend;
  EXPECT_NE(blend.find("0 to 1"), std::string::npos) << blend;
  const std::string red = ParamsRow(run.out, "redOperation");
  // The short name "Luminance" given to --set is enough to choose item 9, whose full name is
  // "Luminance (from HLS)". The range 0 to 11 means twelve items counted from 0.
  EXPECT_NE(red.find("9 (Luminance (from HLS))"), std::string::npos) << red;
  EXPECT_NE(red.find("1 (Red)"), std::string::npos) << "default: " << red;
  EXPECT_NE(red.find("0 to 11"), std::string::npos) << red;
  EXPECT_NE(run.out.find("items: 0 Copy (Replace) | 1 Screen | 2 Add"), std::string::npos);
  // The map's starting colours replace the block's colour defaults at creation.
  EXPECT_NE(ParamsRow(run.out, "color1").find("1,0,0"), std::string::npos) << ParamsRow(run.out, "color1");
  EXPECT_NE(ParamsRow(run.out, "inputGamma").find("0.01 to 32"), std::string::npos);
}

TEST(Info, ShowsWhatTheHostLearnsFromTheModule) {
  // Without a file argument info describes the module itself.
  const ToolRun run = RunTool({"info"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // The newline in each string pins the end of the value. The version number splits into its
  // parts: 0x2EE0 is 12000, 0x21 is 33 and the last byte 0x00 is the revision; likewise 0xC10 is
  // 3088.
  for (const char* expected :
       {"class name:      Huewright\n", "category:        QorTexMaps\n", "internal name:   Huewright\n",
        "class ID:        (0x9365CA45, 0x85475575)\n", "super class ID:  0xC10 (3088, texture map)\n",
        "library version: 0x2EE02100 (host release 12000, SDK API 33, revision 0)\n", "classes:         1\n"}) {
    EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "in\n" << run.out;
  }
  EXPECT_EQ(run.out.find("(none)"), std::string::npos) << "a string of the module was missing:\n" << run.out;
}
