// Batch renders through the tool: sequences, folders and lists of frames, missing and broken frames, and host time
// following the frame number.

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "sdk/param_block.h"
#include "tests/cli/fade_scene.h"
#include "tests/cli/tool_process.h"
#include "tools/render/batch_progress.h"
#include "tools/session/plugin_session.h"

namespace {

// A small PNG of one colour per frame, so every frame's output differs.
void WriteFrame(const std::string& path, int frame) {
  constexpr int kWidth = 16, kHeight = 8;
  std::vector<unsigned char> pixels(kWidth * kHeight * 3);
  // i counts samples, so i % 3 is the channel and i / 3 the pixel, which adds a ramp of 0 to 6.
  // Frame 2 starts 80, 100, 120, then 81, 101, 121. From frame 6 on some sums pass 255 and wrap in
  // the cast (260 becomes 4), which still leaves frames 1 to 7 different.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(40 * frame + 20 * (i % 3) + i / 3 % 7);
  auto out = OIIO::ImageOutput::create(path);
  ASSERT_TRUE(out && out->open(path, OIIO::ImageSpec(kWidth, kHeight, 3, OIIO::TypeDesc::UINT8)));
  ASSERT_TRUE(out->write_image(OIIO::TypeDesc::UINT8, pixels.data()));
  out->close();
}

// The frames 1 to `count` of in/f.####.png in the folder.
void WriteFrames(const ScratchFolder& folder, int count) {
  std::filesystem::create_directories(folder.Path("in"));
  for (int frame = 1; frame <= count; ++frame) {
    char name[32];
    // Four digits with leading zeros, to fit the #### and @@@@ patterns the tests give the tool:
    // frame 2 becomes in/f.0002.png.
    std::snprintf(name, sizeof name, "in/f.%04d.png", frame);
    WriteFrame(folder.Path(name), frame);
  }
}

// The same frame rendered on its own.
std::string SingleRender(const ScratchFolder& folder, const std::string& background, const std::string& name,
                         std::vector<std::string> more = {}) {
  std::vector<std::string> arguments = {"render", "--quiet", "--preset", "demo", "-o", folder.Path(name)};
  if (!background.empty()) arguments.insert(arguments.end(), {"--background", background});
  arguments.insert(arguments.end(), more.begin(), more.end());
  const ToolRun run = RunTool(arguments);
  // A failed render returns its error text in place of the file's bytes, so the caller's
  // comparison fails and prints the reason.
  return run.exitStatus == 0 ? ReadTextFile(folder.Path(name)) : "(render failed: " + run.err + ")";
}

// The names of the files in a folder, sorted.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  // With the error_code, a folder that doesn't exist gives an empty list instead of an exception.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified, and the tests compare with lists in alphabetical order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(BatchRender, ASequenceRendersEachFrameAsASingleRenderWould) {
  ScratchFolder folder;
  WriteFrames(folder, 4);
  const ToolRun run = RunTool({"render", "--background", folder.Path("in/f.####.png"), "--frames", "2-4", "--preset",
                               "demo", "-o", folder.Path("out/g.%04d.png")});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find("rendered 3 frames"), std::string::npos) << run.out;
  // Frame 1 is on disk but outside 2-4, so its absence shows that --frames limits the batch, not
  // the files found.
  EXPECT_FALSE(std::filesystem::exists(folder.Path("out/g.0001.png")));
  for (const char* frame : {"0002", "0003", "0004"}) {
    // Whole files are compared, not pixels, so an output may not hold anything that depends on its
    // own name or on being part of a batch.
    const std::string alone = SingleRender(folder, folder.Path(std::string("in/f.") + frame + ".png"), "alone.png");
    EXPECT_EQ(ReadTextFile(folder.Path(std::string("out/g.") + frame + ".png")), alone) << "frame " << frame;
  }
  // The frames differ, so the comparison above tells frames apart.
  EXPECT_NE(ReadTextFile(folder.Path("out/g.0002.png")), ReadTextFile(folder.Path("out/g.0003.png")));
}

TEST(BatchRender, FoldersWildcardsAndListsOfBackgrounds) {
  ScratchFolder folder;
  WriteFrames(folder, 3);
  const std::string second = SingleRender(folder, folder.Path("in/f.0002.png"), "alone.png");
  std::filesystem::create_directories(folder.Path("a"));  // an existing folder needs no '/'
  // A folder as output keeps the input's file name, while a pattern numbers the frame to its own
  // width: @@@ gives 002 for the second frame. The test creates folder a itself; b/ and d/ are
  // marked as folders by their trailing slash.
  const struct {
    std::vector<std::string> backgrounds;
    std::string output, secondOutput;
  } cases[] = {
      {{folder.Path("in")}, folder.Path("a"), folder.Path("a/f.0002.png")},
      {{folder.Path("in/*.png")}, folder.Path("b/"), folder.Path("b/f.0002.png")},
      {{folder.Path("in/f.0001.png"), folder.Path("in/f.0002.png")}, folder.Path("c/x.@@@.png"), folder.Path("c/x.002.png")},
      {{folder.Path("in/f.@@@@.png")}, folder.Path("d/"), folder.Path("d/f.0002.png")},
  };
  for (const auto& c : cases) {
    // --background comes last because it takes several values: the paths appended next belong to
    // it.
    std::vector<std::string> arguments = {"render", "--quiet", "--preset", "demo", "-o", c.output, "--background"};
    arguments.insert(arguments.end(), c.backgrounds.begin(), c.backgrounds.end());
    const ToolRun run = RunTool(arguments);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(ReadTextFile(c.secondOutput), second) << c.secondOutput;
  }
  const ToolRun oneFile = RunTool({"render", "--background", folder.Path("in"), "-o", folder.Path("one.png")});
  EXPECT_EQ(oneFile.exitStatus, 2);
  EXPECT_NE(oneFile.err.find("is one file for 3 frames"), std::string::npos) << oneFile.err;
}

TEST(BatchRender, AMissingOrBrokenFrameStopsTheBatchOrIsSkippedWithKeepGoing) {
  ScratchFolder folder;
  WriteFrames(folder, 4);
  // The file still exists, so a search for missing inputs passes it and the damage shows when the
  // frame is read.
  WriteTextFile(folder.Path("in/f.0003.png"), "not a picture");
  const std::vector<std::string> base = {"render", "--quiet", "--background", folder.Path("in/f.####.png"), "--frames", "1-5"};

  // Frame 5 is missing: nothing is rendered at all.
  std::vector<std::string> arguments = base;
  arguments.insert(arguments.end(), {"-o", folder.Path("stop/g.####.png")});
  const ToolRun missing = RunTool(arguments);
  // Missing inputs are looked for before the first render: status 3 for frame 5 wins though broken
  // frame 3 comes earlier in the sequence.
  EXPECT_EQ(missing.exitStatus, 3);
  EXPECT_NE(missing.err.find("frame 5: no background image \"" + folder.Path("in/f.0005.png") + "\""), std::string::npos)
      << missing.err;
  EXPECT_FALSE(std::filesystem::exists(folder.Path("stop/g.0001.png")));

  // Frame 3 is broken: the frames before it are written, the batch stops there.
  arguments = base;
  // Element 5 is the value of --frames. Without frame 5 in the range the check for missing inputs
  // passes and the run gets as far as frame 3.
  arguments[5] = "1-4";
  arguments.insert(arguments.end(), {"-o", folder.Path("broken/g.####.png")});
  const ToolRun broken = RunTool(arguments);
  EXPECT_EQ(broken.exitStatus, 4);
  EXPECT_EQ(broken.err.rfind("huewright: error: frame 3: ", 0), 0u) << broken.err;
  EXPECT_NE(broken.err.find("f.0003.png"), std::string::npos) << broken.err;
  EXPECT_EQ(FilesIn(folder.Path("broken")), (std::vector<std::string>{"g.0001.png", "g.0002.png"}));

  // --keep-going reports frames 3 and 5, writes the others and ends with the more serious status of the two:
  // frame 3 damaged (4) rather than frame 5 missing (3).
  arguments = base;
  arguments.insert(arguments.end(), {"--keep-going", "-o", folder.Path("going/g.####.png")});
  const ToolRun going = RunTool(arguments);
  EXPECT_EQ(going.exitStatus, 4);
  EXPECT_NE(going.err.find("frame 3: "), std::string::npos) << going.err;
  EXPECT_NE(going.err.find("frame 5: "), std::string::npos) << going.err;
  EXPECT_NE(going.err.find("2 of 5 frames failed and were skipped (3, 5)"), std::string::npos) << going.err;
  EXPECT_EQ(FilesIn(folder.Path("going")),
            (std::vector<std::string>{"g.0001.png", "g.0002.png", "g.0004.png"}));
}

TEST(BatchRender, GapsOnDiskAreFramesThatAreMissingAndAStaleOutputIsNamed) {
  ScratchFolder folder;
  WriteFrames(folder, 7);
  // An earlier run wrote frames 1 to 7; frames 3 and 6 have gone since.
  const ToolRun earlier = RunTool({"render", "--quiet", "--background", folder.Path("in/f.####.png"), "-o",
                                   folder.Path("out/g.####.png")});
  ASSERT_EQ(earlier.exitStatus, 0) << earlier.err;
  // Kept to show that the run that stops leaves the older output as it was.
  const std::string earlierThird = ReadTextFile(folder.Path("out/g.0003.png"));
  std::filesystem::remove(folder.Path("in/f.0003.png"));
  std::filesystem::remove(folder.Path("in/f.0006.png"));
  // With its old output gone too, frame 6 has nothing stale to report, which is why the summary
  // below counts 1 of the 2 skipped frames.
  std::filesystem::remove(folder.Path("out/g.0006.png"));
  // No --frames here: the range comes from the files on disk, first to last. Five files remain, 1,
  // 2, 4, 5 and 7, yet the messages count 7 frames because the gaps 3 and 6 belong to the range.
  const std::vector<std::string> base = {"render",  "--quiet", "--set", "inputGamma=0.7", "--background",
                                         folder.Path("in/f.####.png"), "-o", folder.Path("out/g.####.png")};
  const ToolRun stopped = RunTool(base);
  EXPECT_EQ(stopped.exitStatus, 3);  // an input is missing
  EXPECT_NE(stopped.err.find("frame 3: no background image"), std::string::npos) << stopped.err;
  EXPECT_NE(stopped.err.find("(2 of 7 frames miss an input: 3, 6)"), std::string::npos) << stopped.err;
  EXPECT_EQ(ReadTextFile(folder.Path("out/g.0003.png")), earlierThird);

  std::vector<std::string> going = base;
  going.push_back("--keep-going");
  const ToolRun run = RunTool(going);
  // Both skipped frames lack an input, so the status is 3; a damaged one would raise it to 4, as
  // in the test above.
  EXPECT_EQ(run.exitStatus, 3);
  EXPECT_NE(run.err.find("2 of 7 frames failed and were skipped (3, 6); an earlier run's output remains for 1 of "
                         "them (\"" + folder.Path("out/g.0003.png") + "\")"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("frame 3: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("frame skipped, and \"" + folder.Path("out/g.0003.png") + "\" is still the output of an earlier run"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("frame 6: "), std::string::npos) << run.err;
  EXPECT_EQ(FilesIn(folder.Path("out")), (std::vector<std::string>{"g.0001.png", "g.0002.png", "g.0003.png",
                                                                    "g.0004.png", "g.0005.png", "g.0007.png"}));
}

TEST(BatchRender, HostTimeFollowsTheFrameNumber) {
  ScratchFolder folder;
  // blend fades from 0 at time 0 to 1 at time 4800; with the foreground's channels the chart fades to red.
  ASSERT_NO_FATAL_FAILURE(SaveBlendFadeScene(folder.Path("fade.hws")));
  const std::vector<std::string> look = {"--scene", folder.Path("fade.hws"), "--set", "redSource=FG", "--size", "32x16"};
  // From --time 0, a frame's host time is its number times 160: 15 * 160 = 2400 and 30 * 160 =
  // 4800, the times of the single renders below.
  std::vector<std::string> arguments = {"render", "--quiet", "--frames", "0,15,30", "--ticks-per-frame", "160", "--time",
                                        "0", "-o", folder.Path("fade.####.png")};
  arguments.insert(arguments.end(), look.begin(), look.end());
  const ToolRun run = RunTool(arguments);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  for (const auto& [frame, time] : {std::pair{"0000", "0"}, std::pair{"0015", "2400"}, std::pair{"0030", "4800"}}) {
    std::vector<std::string> single = look;
    single.insert(single.end(), {"--time", time});
    std::vector<std::string> arguments1 = {"render", "--quiet", "-o", folder.Path("alone.png")};
    arguments1.insert(arguments1.end(), single.begin(), single.end());
    ASSERT_EQ(RunTool(arguments1).exitStatus, 0);
    EXPECT_EQ(ReadTextFile(folder.Path(std::string("fade.") + frame + ".png")), ReadTextFile(folder.Path("alone.png")))
        << "frame " << frame << " is the render at time " << time;
  }
  // Without this, a fade that had no effect would pass the comparisons above.
  EXPECT_NE(ReadTextFile(folder.Path("fade.0000.png")), ReadTextFile(folder.Path("fade.0030.png")));
  const ToolRun bad = RunTool({"render", "--frames", "1-2", "--ticks-per-frame", "-5", "-o", folder.Path("x.#.png")});
  EXPECT_EQ(bad.exitStatus, 2);
  EXPECT_NE(bad.err.find("--ticks-per-frame"), std::string::npos) << bad.err;
}

TEST(BatchProgress, ShowsTheFramesDoneAndTheTimeLeft) {
  // At the start there is no elapsed time to estimate from, and at the end nothing remains, so the
  // first and last texts show no time left.
  EXPECT_EQ(BatchProgress::Text(0, 100, 0.0, 0.0), "rendering [..............................] 0/100 frames");
  // 25 frames in 30 seconds is 1.2 seconds a frame, so 75 more take 90 seconds, 1:30. A quarter of
  // the 30 cells is 7.5, cut to 7.
  EXPECT_EQ(BatchProgress::Text(25, 100, 0.0, 30.0), "rendering [#######.......................] 25/100 frames, 1:30 left");
  // The third argument adds half a frame: 1.5 frames in 15 seconds is 10 seconds a frame, and the
  // 2.5 remaining make 0:25. The bar fills 1.5 / 4 of 30 cells, 11.25 cut to 11, while the count
  // shows whole frames.
  EXPECT_EQ(BatchProgress::Text(1, 4, 0.5, 15.0), "rendering [###########...................] 1/4 frames, 0:25 left");
  EXPECT_EQ(BatchProgress::Text(4, 4, 0.0, 15.0), "rendering [##############################] 4/4 frames");
}
