// Scenes that name their image files instead of holding the pixels.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cli/tool_process.h"

namespace {

const std::string kPhoto = std::string(HUEWRIGHT_TEST_DATA) + "/astronaut.png";

}  // namespace

TEST(SceneImageFiles, ASceneNamingItsImagesIsSmallAndRendersTheSameWhereverTheShotFolderGoes) {
  ScratchFolder folder;
  const std::string shot = folder.Path("shot");
  std::filesystem::create_directories(shot + "/plates");
  // One image lies inside the shot folder and the other stays outside it, so both ways of naming a
  // file are used in one scene.
  std::filesystem::copy_file(kPhoto, shot + "/plates/bg.png");
  // redSource=FG brings the foreground into the picture, so the comparison of the renders below
  // covers both images.
  const std::vector<std::string> grade = {"--preset", "demo", "--set", "redSource=FG"};
  std::vector<std::string> save = {"render", "--background", shot + "/plates/bg.png", "--foreground", kPhoto,
                                   "--save-scene", shot + "/named.hws", "--scene-names-images", "-o",
                                   shot + "/first.png"};
  // The grade goes at the end so that the positions used below hold: 6 is the scene's path and 7
  // is --scene-names-images.
  save.insert(save.end(), grade.begin(), grade.end());
  const ToolRun first = RunTool(save);
  ASSERT_EQ(first.exitStatus, 0) << first.err;
  // The same command again, now with the pixels embedded: another scene path, and the naming
  // option taken out. It writes first.png a second time from the same images and settings.
  save[6] = shot + "/embedded.hws";
  save.erase(save.begin() + 7);
  ASSERT_EQ(RunTool(save).exitStatus, 0);
  // Two 512x512 pictures as floats are 8 MB; their names are a few bytes.
  EXPECT_LT(std::filesystem::file_size(shot + "/named.hws"), 16u << 10);
  // 2 pictures * 512 * 512 pixels * 4 channels * 4 bytes is 8,388,608, exactly 8 << 20, so the
  // scene's other data puts the file just above the limit.
  EXPECT_GT(std::filesystem::file_size(shot + "/embedded.hws"), 8u << 20);
  const std::string scene = ReadTextFile(shot + "/named.hws");
  EXPECT_NE(scene.find("plates/bg.png"), std::string::npos) << "the image beside the scene is named relative to it";
  EXPECT_NE(scene.find(kPhoto), std::string::npos) << "the image elsewhere is named by its absolute path";

  // The whole shot folder moves; the scene finds its background beside it and renders the same pixels.
  std::filesystem::rename(shot, folder.Path("moved"));
  const ToolRun again = RunTool({"render", "--scene", folder.Path("moved/named.hws"), "-o", folder.Path("again.png")});
  ASSERT_EQ(again.exitStatus, 0) << again.err;
  // ReadTextFile reads binary, so this compares the complete PNG files, metadata included, and not
  // just the pixels.
  EXPECT_EQ(ReadTextFile(folder.Path("again.png")), ReadTextFile(folder.Path("moved/first.png")));
  const ToolRun listing = RunTool({"params", "--scene", folder.Path("moved/named.hws")});
  // "Image file" marks a map that names its file; an embedded one is listed as "Image 512x512".
  EXPECT_NE(listing.out.find("Image file 512x512"), std::string::npos) << listing.out;

  // Saved again elsewhere, the scene names the files relative to its own new place.
  ASSERT_EQ(RunTool({"render", "--scene", folder.Path("moved/named.hws"), "--save-scene", folder.Path("copy.hws"),
                     "-o", folder.Path("copy.png")}).exitStatus, 0);
  // copy.hws lies beside the moved folder, so plates/bg.png becomes moved/plates/bg.png. The
  // naming option is not given again: a scene loaded with named images is saved with named images.
  EXPECT_NE(ReadTextFile(folder.Path("copy.hws")).find("moved/plates/bg.png"), std::string::npos);
  EXPECT_EQ(RunTool({"render", "--scene", folder.Path("copy.hws"), "-o", folder.Path("copy2.png")}).exitStatus, 0);
  EXPECT_EQ(ReadTextFile(folder.Path("copy2.png")), ReadTextFile(folder.Path("moved/first.png")));
}

TEST(SceneImageFiles, AMissingOrUnreadableImageFailsNamingTheSceneAndTheFile) {
  ScratchFolder folder;
  std::filesystem::copy_file(kPhoto, folder.Path("bg.png"));
  // The scene is saved while its image is still good; the loop then breaks the image and leaves
  // the scene as it is.
  ASSERT_EQ(RunTool({"render", "--background", folder.Path("bg.png"), "--save-scene", folder.Path("named.hws"),
                     "--scene-names-images", "-o", folder.Path("first.png")}).exitStatus, 0);
  // A file that is gone ends with status 3, one that is there but can't be decoded with status 4.
  const struct {
    const char* contents;  // nullptr: the file is gone
    const char* message;
    int status;
  } cases[] = {{nullptr, "cannot find the image \"bg.png\" that scene \"", 3}, {"not a picture", "bg.png", 4}};
  for (const auto& c : cases) {
    // Starts each case without the image. In the second round it is already gone, which remove()
    // reports by returning false, not by throwing.
    std::filesystem::remove(folder.Path("bg.png"));
    if (c.contents != nullptr) WriteTextFile(folder.Path("bg.png"), c.contents);
    // params draws nothing, but it loads the scene too and has to fail in the same way.
    for (const std::string command : {"render", "params"}) {
      std::vector<std::string> arguments = {command, "--scene", folder.Path("named.hws")};
      if (command == "render") arguments.insert(arguments.end(), {"-o", folder.Path("out.png")});
      const ToolRun run = RunTool(arguments);
      EXPECT_EQ(run.exitStatus, c.status) << command;
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("named.hws"), std::string::npos) << run.err;
      EXPECT_EQ(run.err.rfind("huewright: error: ", 0), 0u) << run.err;
      // Checked after both commands: a scene that fails to load must leave no picture behind.
      EXPECT_FALSE(std::filesystem::exists(folder.Path("out.png")));
    }
  }
  // The naming option has no meaning without a scene to save, so it is a usage error, status 2,
  // and the message names the option that is absent.
  const ToolRun alone = RunTool({"render", "--scene-names-images", "-o", folder.Path("out.png")});
  EXPECT_EQ(alone.exitStatus, 2);
  EXPECT_NE(alone.err.find("--save-scene"), std::string::npos) << alone.err;
}
