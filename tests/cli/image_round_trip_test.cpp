// `huewright render` keeps what its input file held: data format, channels, alpha association, windows, and every
// stored sample is what `eval` gives for the colours the map saw, stored the way the output format stores them.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "tests/cli/image_fixtures.h"
#include "tests/cli/tool_process.h"
#include "tools/common/value_text.h"

namespace {

// Given to both render and eval, so the two apply the same grade and their results can be compared
// exactly. It must change at least one sample of every fixture, or the test's last check fails.
const std::vector<std::string> kGrade = {"--preset", "demo", "--set", "map2Enabled=0", "--set", "map3Enabled=0"};

// One row of the test's table: the fixture to make, the options for render, and what the output
// must hold. The rows are filled by position, so a new field belongs at the end with a default, or
// every row has to change.
struct RoundTrip {
  const char* name;
  const char* input;  // file name, or a path under the test data when it starts with '/'
  OIIO::TypeDesc format;
  std::vector<std::string> channels;
  // Affects the expected colours only where there is an alpha channel; without one MapInputs never
  // divides.
  bool straightAlpha;                // the fixture's colour is not premultiplied
  std::vector<std::string> options;  // for render, e.g. --layer
  const char* output;
  // What the output must hold.
  OIIO::TypeDesc outputFormat;
  int outputChannels;
  // Checked, and used to premultiply the expected colours, only when the output has four channels.
  bool outputStraight;
  bool dataWindow = false;  // the fixture's pixels sit at +10+20 inside a 300x200 display window
};

// Samples of the fixture: integer formats get exact codes, float formats values outside 0..1 too; alpha runs
// through 0 (whose colour premultiplied files keep) to 1.
float FixtureValue(const RoundTrip& trip, int pixel, int channel) {
  // Alpha steps through 0, 0.25, 0.5, 0.75 and 1 every five pixels. The colour does not depend on
  // it, so pixels with alpha 0 can hold a colour too.
  const bool alpha = trip.channels[static_cast<std::size_t>(channel)].ends_with("A");
  if (alpha) return static_cast<float>(pixel % 5) / 4.0f;
  // The step is 0 to 16, and as 7 and 17 share no factor, 17 pixels in a row give a channel 17
  // different steps. Pixel 1, channel 2 gives 13: code 195 in 8 bits, 50122 in 16 bits, 1.375 as a
  // float.
  const int step = (pixel * 7 + channel * 3) % 17;
  if (trip.format == OIIO::TypeDesc::UINT8) return static_cast<float>(step * 15) / 255.0f;
  // 3855 is 15 * 257, so without the 7 each code would be an 8-bit value widened to 16 bits, and a
  // detour through 8 bits would go unnoticed.
  if (trip.format == OIIO::TypeDesc::UINT16) return static_cast<float>(step * 3855 + 7) / 65535.0f;
  return static_cast<float>(step) / 8.0f - 0.25f;
}

// The -1 for a name that is not there is also what ImageSpec::alpha_channel holds when there is no
// alpha, so the result can be assigned to it directly.
int IndexOf(const std::vector<std::string>& channels, const std::string& name) {
  for (std::size_t i = 0; i < channels.size(); ++i) {
    if (channels[i] == name) return static_cast<int>(i);
  }
  return -1;
}

// The straight RGBA the map should see for each pixel, from the file's samples as stored.
std::vector<float> MapInputs(const RoundTrip& trip, const StoredPicture& picture) {
  // Only options that are exactly --layer and a name are understood here; with anything more, the
  // channels outside the layers are looked up. "diffuse" becomes the prefix "diffuse.".
  const std::string layer = trip.options.size() == 2 && trip.options[0] == "--layer" ? trip.options[1] + "." : "";
  const auto& names = picture.spec.channelnames;
  const auto& stored = picture.values;
  // A Y channel stands in for all three colours. Without it R, G and B must all be there, because
  // an index of -1 would read outside the samples below.
  const int grey = IndexOf(names, layer + "Y");
  const int red = grey >= 0 ? grey : IndexOf(names, layer + "R");
  const int green = grey >= 0 ? grey : IndexOf(names, layer + "G");
  const int blue = grey >= 0 ? grey : IndexOf(names, layer + "B");
  // Looked up without the layer prefix, as the layered fixture keeps one alpha outside its layer.
  const int alpha = IndexOf(names, "A");
  const std::size_t channels = names.size();
  std::vector<float> inputs;
  for (std::size_t i = 0; i < stored.size(); i += channels) {
    const float a = alpha >= 0 ? stored[i + static_cast<std::size_t>(alpha)] : 1.0f;
    for (int c : {red, green, blue}) {
      const float value = stored[i + static_cast<std::size_t>(c)];
      // A premultiplied 0.5 at alpha 0.25 is the straight colour 2. At alpha 0 there is nothing to
      // divide by, so the colour passes as stored.
      inputs.push_back(!trip.straightAlpha && alpha >= 0 && a != 0.0f ? value / a : value);
    }
    inputs.push_back(a);
  }
  return inputs;
}

// What eval gives for each straight RGBA background colour under the grade.
std::vector<float> EvalColors(const std::vector<float>& backgrounds) {
  std::string samples;
  for (std::size_t i = 0; i < backgrounds.size(); i += 4) {
    // Each pixel becomes one line of twelve numbers: its own RGBA and two fixed colours of 0 0 0
    // 1. The text must carry the floats exactly, because the results are later compared without a
    // tolerance.
    for (int c = 0; c < 4; ++c) samples += FormatFloat9g(backgrounds[i + static_cast<std::size_t>(c)]) + " ";
    samples += "0 0 0 1  0 0 0 1\n";
  }
  std::vector<std::string> arguments = {"eval"};
  arguments.insert(arguments.end(), kGrade.begin(), kGrade.end());
  const ToolRun eval = RunTool(arguments, samples);
  EXPECT_EQ(eval.exitStatus, 0) << eval.err;
  std::vector<float> colors;
  std::istringstream lines(eval.out);
  // A word that is no number becomes -999 instead of being dropped, so the colours after it keep
  // their places and the bad one fails in the comparison.
  for (std::string word; lines >> word;) colors.push_back(ParseFloat(word).value_or(-999.0f));
  EXPECT_EQ(colors.size(), backgrounds.size());
  return colors;
}

// A straight colour as the output format stores it.
float Stored(float value, OIIO::TypeDesc format) {
  auto code = [&](float top) {
    // Written as a negation so that a NaN, for which every comparison is false, gives 0 just like
    // a negative value.
    if (!(value > 0.0f)) return 0.0f;
    if (value >= 1.0f) return top;
    // Rounds to the nearest code with halves going up: 0.5 * 255 = 127.5 gives 128.
    return std::floor(value * top + 0.5f);
  };
  if (format == OIIO::TypeDesc::UINT8) return code(255.0f);
  if (format == OIIO::TypeDesc::UINT16) return code(65535.0f);
  if (format == OIIO::TypeDesc::HALF) {
    std::uint16_t half = 0;
    float back = 0.0f;
    // Goes to half and back, so the expected value has the same rounding as a stored half that
    // ReadStored returns as a float.
    OIIO::convert_pixel_values(OIIO::TypeDesc::FLOAT, &value, OIIO::TypeDesc::HALF, &half, 1);
    OIIO::convert_pixel_values(OIIO::TypeDesc::HALF, &half, OIIO::TypeDesc::FLOAT, &back, 1);
    return back;
  }
  return value;
}

// The leading slash has a second effect: the test then writes no fixture, so the file must already
// be in the test data.
std::string InputPath(const ScratchFolder& folder, const RoundTrip& trip) {
  return trip.input[0] == '/' ? std::string(HUEWRIGHT_TEST_DATA) + trip.input : folder.Path(trip.input);
}

}  // namespace

TEST(ImageRoundTrip, EachOutputKeepsTheInputsTraitsAndHoldsTheMapsColors) {
  using OIIO::TypeDesc;
  const std::vector<std::string> rgb = {"R", "G", "B"}, rgba = {"R", "G", "B", "A"};
  // No row sets a depth, so the output's format follows the source, except that half samples
  // become 16-bit in a PNG. For the palette picture the channel list is not used, since MapInputs
  // takes the names from the file.
  const RoundTrip trips[] = {
      {"8-bit PNG", "rgb8.png", TypeDesc::UINT8, rgb, true, {}, "out.png", TypeDesc::UINT8, 3, true},
      {"16-bit PNG with alpha", "rgba16.png", TypeDesc::UINT16, rgba, true, {}, "out.png", TypeDesc::UINT16, 4, true},
      {"half EXR", "rgb.exr", TypeDesc::HALF, rgb, false, {}, "out.exr", TypeDesc::HALF, 3, false},
      {"premultiplied half EXR", "rgba.exr", TypeDesc::HALF, rgba, false, {}, "out.exr", TypeDesc::HALF, 4, false},
      {"premultiplied EXR to PNG", "rgba.exr", TypeDesc::HALF, rgba, false, {}, "out.png", TypeDesc::UINT16, 4, true},
      {"float EXR with alpha", "rgbaf.exr", TypeDesc::FLOAT, rgba, false, {}, "out.exr", TypeDesc::FLOAT, 4, false},
      {"float TIFF", "rgbf.tif", TypeDesc::FLOAT, rgb, true, {}, "out.tif", TypeDesc::FLOAT, 3, true},
      {"straight 16-bit TIFF", "rgba16.tif", TypeDesc::UINT16, rgba, true, {}, "out.tif", TypeDesc::UINT16, 4, true},
      {"premultiplied 8-bit TIFF", "rgba8.tif", TypeDesc::UINT8, rgba, false, {}, "out.tif", TypeDesc::UINT8, 4, false},
      {"grey PNG", "y.png", TypeDesc::UINT8, {"Y"}, true, {}, "out.png", TypeDesc::UINT8, 3, true},
      {"grey PNG with alpha", "ya.png", TypeDesc::UINT16, {"Y", "A"}, true, {}, "out.png", TypeDesc::UINT16, 4, true},
      {"palette PNG", "/palette.png", TypeDesc::UINT8, rgb, true, {}, "out.png", TypeDesc::UINT8, 3, true},
      // clang-format off
      {"layered EXR", "layers.exr", TypeDesc::HALF, {"A", "diffuse.B", "diffuse.G", "diffuse.R"}, false,
       {"--layer", "diffuse"}, "out.exr", TypeDesc::HALF, 4, false},
      {"EXR with a data window", "window.exr", TypeDesc::HALF, rgba, false, {}, "out.exr", TypeDesc::HALF, 4, false,
       true},
      // clang-format on
  };
  for (const RoundTrip& trip : trips) {
    SCOPED_TRACE(trip.name);
    // Made anew for each row because the rows share output names, and an earlier row's out.png
    // must not be taken for this one's.
    ScratchFolder folder;
    // 24 pixels are enough for all 17 colour steps and all five alpha values.
    const int width = 6, height = 4;
    const std::string input = InputPath(folder, trip);
    if (trip.input[0] != '/') {
      OIIO::ImageSpec spec(width, height, static_cast<int>(trip.channels.size()), trip.format);
      spec.channelnames = trip.channels;
      // Has to be set by name: for four channels ImageSpec assumes alpha in channel 3, which in
      // the layered fixture is diffuse.R, and grey with alpha has it in channel 1.
      spec.alpha_channel = IndexOf(trip.channels, "A");
      // OpenImageIO takes colours as premultiplied unless told otherwise and would divide them by
      // alpha when writing a PNG, so the file would not hold the fixture's codes.
      if (trip.straightAlpha) spec.attribute("oiio:UnassociatedAlpha", 1);
      if (trip.dataWindow) {
        spec.x = 10;
        spec.y = 20;
        spec.full_width = 300;
        spec.full_height = 200;
      }
      std::vector<float> values;
      for (int pixel = 0; pixel < width * height; ++pixel) {
        for (int c = 0; c < spec.nchannels; ++c) values.push_back(FixtureValue(trip, pixel, c));
      }
      WriteFixture(input, spec, values);
    }
    std::vector<std::string> arguments = {"render", "--background", input, "-o", folder.Path(trip.output)};
    arguments.insert(arguments.end(), trip.options.begin(), trip.options.end());
    arguments.insert(arguments.end(), kGrade.begin(), kGrade.end());
    const ToolRun render = RunTool(arguments);
    ASSERT_EQ(render.exitStatus, 0) << render.err;

    const StoredPicture output = ReadStored(folder.Path(trip.output));
    EXPECT_EQ(output.spec.format, trip.outputFormat) << output.spec.format;
    ASSERT_EQ(output.spec.nchannels, trip.outputChannels);
    EXPECT_EQ(output.spec.channelnames, trip.outputChannels == 4 ? rgba : rgb);
    EXPECT_EQ(output.spec.alpha_channel, trip.outputChannels == 4 ? 3 : -1);
    // Read as floats because the map works on 0..1 values, while the output above is read as codes
    // to match what Stored returns.
    const StoredPicture source = ReadStored(input, true);
    auto windows = [](const OIIO::ImageSpec& spec) {
      return std::vector<int>({spec.x, spec.y, spec.width, spec.height, spec.full_x, spec.full_y, spec.full_width,
                               spec.full_height});
    };
    EXPECT_EQ(windows(output.spec), windows(source.spec));
    // Makes sure that the fixture really has its window; if writing it had lost the offset, the
    // comparison above would pass with nothing to keep.
    EXPECT_EQ(source.spec.full_width, trip.dataWindow ? 300 : source.spec.width);
    if (trip.outputChannels == 4) {
      EXPECT_EQ(output.straightAlpha, trip.outputStraight);
    }

    const std::vector<float> inputs = MapInputs(trip, source);
    const std::vector<float> expected = EvalColors(inputs);
    ASSERT_EQ(output.values.size() / static_cast<std::size_t>(trip.outputChannels), expected.size() / 4);
    bool anyChanged = false;
    for (std::size_t pixel = 0; pixel < expected.size() / 4; ++pixel) {
      const float* color = &expected[pixel * 4];
      const float alpha = trip.outputChannels == 4 ? color[3] : 1.0f;
      for (int c = 0; c < trip.outputChannels; ++c) {
        float value = color[c];
        // Premultiplies before Stored rounds, the reverse of the division in MapInputs, and like
        // it leaves the colour alone at alpha 0. A straight 0.8 at alpha 0.25 becomes 0.2, which
        // is code 51 in 8 bits.
        if (c < 3 && !trip.outputStraight && trip.outputChannels == 4 && alpha != 0.0f) value *= alpha;
        const float stored =
            output.values[pixel * static_cast<std::size_t>(trip.outputChannels) + static_cast<std::size_t>(c)];
        // Compared exactly. The first wrong sample ends the whole test, so the rows after it are
        // not run.
        ASSERT_EQ(stored, Stored(value, trip.outputFormat)) << "pixel " << pixel << " channel " << c;
        anyChanged = anyChanged || color[c] != inputs[pixel * 4 + static_cast<std::size_t>(c)];
      }
    }
    EXPECT_TRUE(anyChanged) << "the grade changed nothing: a lost grade would pass unseen";
  }
}

TEST(ImageRoundTrip, PremultipliedColorIsStraightForTheMapAndForPng) {
  // 0.2, 0.1, 0.05 at alpha 0.25 is the straight colour 0.8, 0.4, 0.2.
  ScratchFolder folder;
  OIIO::ImageSpec spec(1, 1, 4, OIIO::TypeDesc::FLOAT);
  spec.alpha_channel = 3;
  WriteFixture(folder.Path("premultiplied.exr"), spec, {0.2f, 0.1f, 0.05f, 0.25f});
  const struct {
    std::vector<std::string> options;
    // 0.8, 0.4 and 0.2 times 255 are 204, 102 and 51, and alpha 0.25 gives 63.75, so 64. Had the
    // gamma acted on the premultiplied red, 0.2 squared and divided by 0.25 would be 0.16, code 41
    // instead of 163.
    std::vector<float> codes;
  } cases[] = {
      {{}, {204, 102, 51, 64}},
      {{"--set", "inputGamma=2"}, {163, 41, 10, 64}},  // the gamma acts on 0.8, 0.4, 0.2: 0.64, 0.16, 0.04
  };
  for (const auto& each : cases) {
    std::vector<std::string> arguments = {"render", "--background", folder.Path("premultiplied.exr"), "--depth",
                                          "8",      "-o",           folder.Path("straight.png")};
    arguments.insert(arguments.end(), each.options.begin(), each.options.end());
    const ToolRun render = RunTool(arguments);
    ASSERT_EQ(render.exitStatus, 0) << render.err;
    const StoredPicture png = ReadStored(folder.Path("straight.png"));
    EXPECT_TRUE(png.straightAlpha);
    // Exact codes are a fair demand because none of the products is near a rounding edge: the
    // closest, 63.75, is still a quarter of a code away from 63.5.
    EXPECT_EQ(png.values, each.codes) << (each.options.empty() ? "defaults" : each.options[1]);
  }
}
