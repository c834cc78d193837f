// Render passes kept: an OpenEXR output of one graded layer carries every other channel of the background through
// as stored, unless --only-layer asks for the layer alone.

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <cstring>

#include "tests/cli/tool_process.h"

namespace {

struct Channels {
  std::vector<std::string> names;
  std::vector<std::string> types;
};

Channels ChannelsOf(const std::string& path) {
  Channels channels;
  auto input = OIIO::ImageInput::open(path);
  if (!input) return channels;
  for (int c = 0; c < input->spec().nchannels; ++c) {
    channels.names.push_back(input->spec().channel_name(c));
    channels.types.push_back(input->spec().channelformat(c).c_str());
  }
  return channels;
}

// One channel's samples as stored, as bytes; empty when the file or channel is missing.
std::string ChannelBytes(const std::string& path, const std::string& name) {
  auto input = OIIO::ImageInput::open(path);
  if (!input) return "";
  const OIIO::ImageSpec& spec = input->spec();
  const int c = spec.channelindex(name);
  if (c < 0) return "";
  std::string bytes(static_cast<std::size_t>(spec.width * spec.height) * spec.channelformat(c).size(), '\0');
  if (!input->read_scanlines(0, 0, spec.y, spec.y + spec.height, 0, c, c + 1, spec.channelformat(c), bytes.data())) return "";
  return bytes;
}

// A beauty pass (half RGBA), a diffuse layer (half RGB, no alpha of its own), depth (float) and object IDs (uint).
void WritePasses(const std::string& path) {
  constexpr int kWidth = 8, kHeight = 4;
  OIIO::ImageSpec spec(kWidth, kHeight, 9, OIIO::TypeDesc::HALF);
  spec.channelnames = {"R", "G", "B", "A", "diffuse.R", "diffuse.G", "diffuse.B", "Z", "objectId"};
  spec.channelformats = {OIIO::TypeDesc::HALF, OIIO::TypeDesc::HALF, OIIO::TypeDesc::HALF, OIIO::TypeDesc::HALF,
                         OIIO::TypeDesc::HALF, OIIO::TypeDesc::HALF, OIIO::TypeDesc::HALF, OIIO::TypeDesc::FLOAT,
                         OIIO::TypeDesc::UINT};
  spec.alpha_channel = 3;
  std::vector<float> floats(kWidth * kHeight * 8);
  for (std::size_t i = 0; i < floats.size(); ++i) floats[i] = 0.05f + 0.9f * static_cast<float>((i * 37) % 101) / 101.0f;
  for (std::size_t p = 0; p < kWidth * kHeight; ++p) floats[p * 8 + 7] = 1000.0f + static_cast<float>(p);
  auto out = OIIO::ImageOutput::create(path);
  ASSERT_TRUE(out && out->open(path, spec));
  // Native layout: 7 halves, a float and a uint a pixel, written channel group by channel group.
  std::vector<unsigned char> native(kWidth * kHeight * (7 * 2 + 4 + 4));
  unsigned char* at = native.data();
  for (std::size_t p = 0; p < kWidth * kHeight; ++p) {
    for (int c = 0; c < 7; ++c, at += 2) {
      OIIO::convert_pixel_values(OIIO::TypeDesc::FLOAT, &floats[p * 8 + c], OIIO::TypeDesc::HALF, at, 1);
    }
    std::memcpy(at, &floats[p * 8 + 7], 4);
    const unsigned id = 16777000u + static_cast<unsigned>(p) * 97u;  // beyond what a float holds exactly
    std::memcpy(at + 4, &id, 4);
    at += 8;
  }
  ASSERT_TRUE(out->write_image(OIIO::TypeDesc::UNKNOWN, native.data()));
  ASSERT_TRUE(out->close());
}

}  // namespace

TEST(CarriedChannels, TheGradedLayerIsWrittenAmongTheOtherChannelsAsStored) {
  ScratchFolder folder;
  ASSERT_NO_FATAL_FAILURE(WritePasses(folder.Path("passes.exr")));
  const std::vector<std::string> grade = {"render", "--quiet", "--preset", "demo", "--background",
                                          folder.Path("passes.exr"), "--layer", "diffuse"};
  std::vector<std::string> all = grade, only = grade;
  all.insert(all.end(), {"-o", folder.Path("all.exr")});
  only.insert(only.end(), {"--only-layer", "-o", folder.Path("only.exr")});
  for (const auto& arguments : {all, only}) {
    const ToolRun run = RunTool(arguments);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
  }

  const Channels source = ChannelsOf(folder.Path("passes.exr"));
  const Channels kept = ChannelsOf(folder.Path("all.exr"));
  ASSERT_EQ(source.names.size(), 9u);
  EXPECT_EQ(kept.names, source.names);
  EXPECT_EQ(kept.types, source.types);
  for (const char* carried : {"R", "G", "B", "Z", "objectId"}) {
    SCOPED_TRACE(carried);
    const std::string bytes = ChannelBytes(folder.Path("passes.exr"), carried);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(ChannelBytes(folder.Path("all.exr"), carried), bytes);
  }
  // The graded layer is the picture the layer alone gives, and it is graded (not carried).
  EXPECT_EQ(ChannelsOf(folder.Path("only.exr")).names, (std::vector<std::string>{"R", "G", "B", "A"}));
  for (const auto& [layered, alone] : {std::pair{"diffuse.R", "R"}, {"diffuse.G", "G"}, {"diffuse.B", "B"}, {"A", "A"}}) {
    SCOPED_TRACE(layered);
    EXPECT_EQ(ChannelBytes(folder.Path("all.exr"), layered), ChannelBytes(folder.Path("only.exr"), alone));
  }
  EXPECT_NE(ChannelBytes(folder.Path("all.exr"), "diffuse.R"), ChannelBytes(folder.Path("passes.exr"), "diffuse.R"));

  // Outputs that cannot hold them, and pictures of another size, have the graded channels alone.
  const struct {
    const char* output;
    std::vector<std::string> extra;
    std::size_t channels;
  } alone[] = {{"small.exr", {"--size", "4x2"}, 4}, {"still.png", {}, 4}, {"opaque.exr", {"--no-alpha"}, 8}};
  for (const auto& c : alone) {
    SCOPED_TRACE(c.output);
    std::vector<std::string> arguments = grade;
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    arguments.insert(arguments.end(), {"-o", folder.Path(c.output)});
    const ToolRun run = RunTool(arguments);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(ChannelsOf(folder.Path(c.output)).names.size(), c.channels);
  }
  // Left out for the format's sake, the passes are named, unless --only-layer says the layer alone is meant.
  for (const bool onlyLayer : {false, true}) {
    std::vector<std::string> arguments = {"render", "--background", folder.Path("passes.exr"), "--layer", "diffuse",
                                          "-o", folder.Path("noted.png")};
    if (onlyLayer) arguments.push_back("--only-layer");
    const ToolRun run = RunTool(arguments);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const bool noted = run.err.find("huewright: note: the background's other 5 channels are left out") != std::string::npos;
    EXPECT_EQ(noted, !onlyLayer) << run.err;
  }
}
