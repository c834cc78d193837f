// What an output keeps of its source by default, and the options that change it: channels and alpha, layers,
// windows, compression, metadata and the colour-space tag.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/cli/image_fixtures.h"
#include "tests/cli/tool_process.h"
#include "tools/images/image_files.h"

namespace {

// Every sample is 0.5, alpha included, because the tests that use this look at the channel count
// and the colour-space tag, not at the colours.
void WriteFlat(const std::string& path, int channels, OIIO::TypeDesc format = OIIO::TypeDesc::UINT8) {
  OIIO::ImageSpec spec(8, 4, channels, format);
  if (channels == 4) spec.alpha_channel = 3;
  WriteFixture(path, spec, std::vector<float>(static_cast<std::size_t>(8 * 4 * channels), 0.5f));
}

}  // namespace

TEST(ImageOptions, ChannelsFollowTheSourceUnlessAlphaIsAskedFor) {
  ScratchFolder folder;
  WriteFlat(folder.Path("rgb.png"), 3);
  WriteFlat(folder.Path("rgba.png"), 4);
  // The output path must be the last argument of each case, since the loop takes it from there.
  // The channel count is read only for exit status 0, so the refused cases leave it at 0.
  const struct {
    std::vector<std::string> arguments;
    int exitStatus;
    int channels;
  } cases[] = {
      {{"--background", folder.Path("rgb.png"), "-o", folder.Path("out.png")}, 0, 3},
      {{"--background", folder.Path("rgb.png"), "--alpha", "-o", folder.Path("out.exr")}, 0, 4},
      {{"--background", folder.Path("rgba.png"), "-o", folder.Path("out.tif")}, 0, 4},
      {{"--background", folder.Path("rgba.png"), "--no-alpha", "-o", folder.Path("out.png")}, 0, 3},
      {{"--background", folder.Path("rgba.png"), "-o", folder.Path("out.jpg")}, 0, 3},
      {{"--size", "16x8", "-o", folder.Path("out.png")}, 0, 4},  // the chart keeps RGBA
      {{"--background", folder.Path("rgb.png"), "--alpha", "-o", folder.Path("out.jpg")}, 2, 0},
      {{"--alpha", "--no-alpha", "-o", folder.Path("out.png")}, 2, 0},
  };
  for (const auto& each : cases) {
    std::vector<std::string> arguments = {"render"};
    arguments.insert(arguments.end(), each.arguments.begin(), each.arguments.end());
    const std::string output = arguments.back();
    // The cases share output names, so a file left by an earlier one would mislead both checks:
    // the out.jpg of the accepted case would look like output of the refused one. Removing a file
    // that does not exist is no error.
    std::filesystem::remove(output);
    const ToolRun run = RunTool(arguments);
    ASSERT_EQ(run.exitStatus, each.exitStatus) << output << ": " << run.err;
    if (each.exitStatus == 0) {
      EXPECT_EQ(ReadStored(output).spec.nchannels, each.channels) << output << " " << arguments[3];
    } else {
      // A refusal must come before the output is created, or a bad command would leave a file
      // behind.
      EXPECT_FALSE(std::filesystem::exists(output));
    }
  }
}

TEST(ImageOptions, LayersArePickedByNameAndAMissingOneListsTheLayers) {
  ScratchFolder folder;
  OIIO::ImageSpec spec(2, 1, 7, OIIO::TypeDesc::HALF);
  // Blue comes before red in each layer, so taking channels by position would give 0.3 instead of
  // 0.1 for the red of diffuse. The only channel outside a layer is A, which leaves no colour to
  // fall back on.
  spec.channelnames = {"A", "diffuse.B", "diffuse.G", "diffuse.R", "specular.B", "specular.G", "specular.R"};
  spec.alpha_channel = 0;
  WriteFixture(folder.Path("layers.exr"), spec,
               {1, 0.3f, 0.2f, 0.1f, 0.9f, 0.8f, 0.7f, 1, 0.3f, 0.2f, 0.1f, 0.9f, 0.8f, 0.7f});

  const ToolRun unnamed = RunTool({"render", "--background", folder.Path("layers.exr"), "-o", folder.Path("out.exr")});
  EXPECT_EQ(unnamed.exitStatus, 4);
  EXPECT_NE(unnamed.err.find("has no R, G, B or Y channels outside a layer (its layers: diffuse, specular); pick one "
                             "with --layer NAME"),
            std::string::npos)
      << unnamed.err;
  // The message names the option of the input it is about.
  const ToolRun foreground = RunTool({"render", "--background", folder.Path("layers.exr"), "--layer", "diffuse",
                                      "--foreground", folder.Path("layers.exr"), "--foreground-layer", "beauty", "-o",
                                      folder.Path("out.exr")});
  // The background's layer exists in this run, so the failure can only come from the foreground,
  // and the hint has to change to that input's own option.
  EXPECT_EQ(foreground.exitStatus, 4);
  EXPECT_NE(foreground.err.find("foreground image"), std::string::npos) << foreground.err;
  EXPECT_NE(foreground.err.find("pick one with --foreground-layer NAME"), std::string::npos) << foreground.err;
  // This is wrong by the command line alone, whatever any file holds, so it exits with 2 and not
  // with the 4 of a layer missing from a file.
  const ToolRun noImage = RunTool({"render", "--foreground-layer", "diffuse", "-o", folder.Path("out.exr")});
  EXPECT_EQ(noImage.exitStatus, 2);
  EXPECT_NE(noImage.err.find("--foreground-layer \"diffuse\" names a layer of no image"), std::string::npos)
      << noImage.err;
  const ToolRun wrongLayer =
      RunTool({"render", "--background", folder.Path("layers.exr"), "--layer", "beauty", "-o", folder.Path("out.exr")});
  EXPECT_EQ(wrongLayer.exitStatus, 4);
  EXPECT_NE(wrongLayer.err.find("no layer \"beauty\""), std::string::npos) << wrongLayer.err;
  EXPECT_NE(wrongLayer.err.find("diffuse, specular"), std::string::npos) << wrongLayer.err;
  // All four refused runs above name this same output, so one check covers them. It has to come
  // before the loop below, which creates the file.
  EXPECT_FALSE(std::filesystem::exists(folder.Path("out.exr")));

  // Each layer is its own colours, red taken from R whatever the channels' order in the file (written alone).
  for (const auto& [layer, red] : {std::pair{"diffuse", 0.1f}, std::pair{"specular", 0.7f}}) {
    const ToolRun run = RunTool({"render", "--background", folder.Path("layers.exr"), "--layer", layer, "--only-layer", "-o",
                                 folder.Path("out.exr"), "--set", "map2Enabled=0", "--set", "map3Enabled=0"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // The alpha is 1, so premultiplied and straight colour are equal and the first value can be
    // compared with the layer's red directly. The tolerance leaves room for half precision and for
    // what the map still changes.
    const StoredPicture out = ReadStored(folder.Path("out.exr"));
    ASSERT_EQ(out.spec.nchannels, 4);
    EXPECT_NEAR(out.values[0], red, 0.01f) << layer;
  }
}

// The rows reach the file in runs of whole blocks of the compression; a height that is no multiple of the block
// or the run leaves a short last one, and every row must still land where it belongs.
TEST(ImageOptions, EveryRowArrivesWholeWhateverTheCompressionsBlock) {
  ScratchFolder folder;
  // 301 rows are 18 blocks of 16 and 13 more, or 9 blocks of 32 and 13 more, so both zip and piz
  // end on a short block.
  const int width = 40, height = 301;
  OIIO::ImageSpec spec(width, height, 4, OIIO::TypeDesc::FLOAT);
  spec.alpha_channel = 3;
  std::vector<float> values(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < values.size(); ++i) {  // each row its own colour
    // Integer division turns the index into a row: i = 161 is pixel 40, so row 1, channel 1, with
    // the value 1/512 + 1/8. Such sums of binary fractions are exact in a float, and the largest,
    // 300/512 + 2/8, stays below 1.
    values[i] = i % 4 == 3 ? 1.0f : static_cast<float>(i / 4 / width) / 512.0f + static_cast<float>(i % 4) / 8.0f;
  }
  WriteFixture(folder.Path("rows.exr"), spec, values);
  for (const char* compression : {"none", "zip", "piz"}) {  // blocks of 1, 16 and 32 rows
    const std::string out = folder.Path(std::string(compression) + ".exr");
    const ToolRun run =
        RunTool({"render", "--quiet", "--background", folder.Path("rows.exr"), "--compression", compression, "-o", out});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const StoredPicture stored = ReadStored(out);
    EXPECT_EQ(stored.spec.get_string_attribute("compression"), compression);
    // The scan below indexes the stored values up to the source's count, so the sizes must agree
    // first.
    ASSERT_EQ(stored.values.size(), values.size());
    // The default map moves a value by at most some 1e-4; a row out of place is 1/512 off.
    std::size_t wrong = 0;
    while (wrong < values.size() && std::abs(stored.values[wrong] - values[wrong]) < 1.0f / 4096.0f) ++wrong;
    // The scan stops at the first sample that is off, which gives one message with its row instead
    // of up to 48160 failures. Its limit of 1/4096 is an eighth of the step between rows.
    EXPECT_EQ(wrong, values.size()) << compression << ": row " << wrong / 4 / width << " is not the source's";
  }
}

TEST(ImageOptions, WindowsCompressionMetadataAndTheColorSpaceTagCarryOver) {
  ScratchFolder folder;
  // The pixels lie strictly inside the 300x200 display window: 10 + 257 leaves 33 columns on the
  // right and 20 + 131 leaves 49 rows below. An output that drops the offset or shrinks the
  // display window to the pixels is therefore noticed.
  OIIO::ImageSpec spec(257, 131, 4, OIIO::TypeDesc::HALF);
  spec.x = 10;
  spec.y = 20;
  spec.full_width = 300;
  spec.full_height = 200;
  spec.alpha_channel = 3;
  spec.attribute("compression", "piz");
  spec.attribute("ImageDescription", "plate 12");
  WriteFixture(folder.Path("window.exr"), spec, std::vector<float>(257 * 131 * 4, 0.5f));

  const ToolRun kept = RunTool({"render", "--background", folder.Path("window.exr"), "-o", folder.Path("kept.exr")});
  ASSERT_EQ(kept.exitStatus, 0) << kept.err;
  const OIIO::ImageSpec out = ReadStored(folder.Path("kept.exr")).spec;
  // The first four numbers are where the pixels lie and the last four are the display window. They
  // are compared as vectors so that a failure prints all eight.
  EXPECT_EQ(
      std::vector<int>({out.x, out.y, out.width, out.height, out.full_x, out.full_y, out.full_width, out.full_height}),
      std::vector<int>({10, 20, 257, 131, 0, 0, 300, 200}));
  EXPECT_EQ(out.get_string_attribute("compression"), "piz");
  EXPECT_EQ(out.get_string_attribute("ImageDescription"), "plate 12");

  const ToolRun changed = RunTool({"render", "--background", folder.Path("window.exr"), "--compression", "zip",
                                   "--size", "64x32", "-o", folder.Path("changed.exr")});
  ASSERT_EQ(changed.exitStatus, 0) << changed.err;
  const OIIO::ImageSpec other = ReadStored(folder.Path("changed.exr")).spec;
  EXPECT_EQ(other.get_string_attribute("compression"), "zip");
  // The offset of 10, 20 and the 300x200 display window belong to the source's size, so with
  // --size the output starts at 0, 0 and its display window is the new size.
  EXPECT_EQ(std::vector<int>({other.x, other.y, other.full_width, other.full_height}), std::vector<int>({0, 0, 64, 32}))
      << "another size has no place in the source's windows";
  const ToolRun unknown = RunTool(
      {"render", "--background", folder.Path("window.exr"), "--compression", "lzma", "-o", folder.Path("bad.exr")});
  EXPECT_EQ(unknown.exitStatus, 2);
  // The message must offer the names that would work, and piz stands for that list here.
  EXPECT_NE(unknown.err.find("piz"), std::string::npos) << unknown.err;

  // The tag says what the values are: an sRGB-encoded PNG stays sRGB in an EXR, a linear EXR stays linear in a PNG.
  WriteFlat(folder.Path("srgb.png"), 3);
  // Both runs change the format, so a tag guessed from the output's extension would come out wrong
  // in both directions.
  ASSERT_EQ(RunTool({"render", "--background", folder.Path("srgb.png"), "-o", folder.Path("srgb.exr")}).exitStatus, 0);
  EXPECT_EQ(ReadPictureFile(folder.Path("srgb.exr"), "output").traits.colorSpace, "sRGB");
  // Uses kept.exr from the first run of this test as its linear source, so that run has to stay
  // before this one.
  ASSERT_EQ(RunTool({"render", "--background", folder.Path("kept.exr"), "-o", folder.Path("linear.png")}).exitStatus,
            0);
  EXPECT_EQ(ReadPictureFile(folder.Path("linear.png"), "output").traits.colorSpace, "Linear");
}
