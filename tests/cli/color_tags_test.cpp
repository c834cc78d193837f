// What other programs read of an OpenEXR output: the colour space under OpenImageIO's own tag and the primaries
// in the standard chromaticities attribute, checked with oiiotool.

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "tests/cli/tool_process.h"
#include "tools/images/exr_header_attribute.h"

namespace {

// What `oiiotool --info -v` prints about the file.
std::string OiiotoolInfo(const std::string& path) {
  // An empty result means that popen failed or that nothing was printed. The callers' checks for
  // text that must be present fail on it, while those for text that must be absent would pass on
  // it alone.
  std::string text;
  // Standard error is merged into the pipe, so a complaint from oiiotool shows up in the text that
  // the failing checks print.
  if (std::FILE* pipe = popen(("oiiotool --info -v '" + path + "' 2>&1").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    pclose(pipe);
  }
  return text;
}

// A config whose ACEScg and ACES2065-1 differ by the matrix between them; "plate" and "graded" name no primaries.
const char* const kConfig =
    "ocio_profile_version: 2\n"
    "roles:\n  default: raw\n  scene_linear: ACEScg\n"
    "file_rules:\n  - !<Rule> {name: Default, colorspace: raw}\n"
    "displays:\n  screen:\n    - !<View> {name: Raw, colorspace: raw}\n"
    "colorspaces:\n"
    "  - !<ColorSpace>\n    name: raw\n    isdata: true\n"
    "  - !<ColorSpace>\n    name: ACEScg\n"
    "  - !<ColorSpace>\n    name: plate\n"
    "  - !<ColorSpace>\n    name: graded\n"
    "    to_scene_reference: !<ExponentTransform> {value: [2, 2, 2, 1]}\n"
    "  - !<ColorSpace>\n    name: ACES2065-1\n"
    "    to_scene_reference: !<MatrixTransform> {matrix: [1.4514393161, -0.2365107469, -0.2149285693, 0, "
    "-0.0765537734, 1.1762296998, -0.0996759264, 0, 0.0083161484, -0.0060324498, 0.9977163014, 0, 0, 0, 0, 1]}\n";

// Writes a 1x1 half-float RGB file tagged with the given space. ASSERT_TRUE needs a function
// returning void, and on failure it leaves only this helper: the calling test goes on.
void WritePlate(const std::string& path, const std::string& space, const float* chromaticities) {
  const float pixel[3] = {0.25f, 0.5f, 0.75f};
  auto out = OIIO::ImageOutput::create(path);
  OIIO::ImageSpec spec(1, 1, 3, OIIO::TypeDesc::HALF);
  spec.attribute("colorSpace", space);
  // The eight floats are x,y pairs for red, green, blue and white. With nullptr the attribute is
  // left out altogether, so primaries in a picture rendered from the file can't have been copied
  // from it.
  if (chromaticities != nullptr) spec.attribute("chromaticities", OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, 8), chromaticities);
  ASSERT_TRUE(out && out->open(path, spec) && out->write_image(OIIO::TypeDesc::FLOAT, pixel));
  ASSERT_TRUE(out->close());
}

}  // namespace

// Renders each case with the same config and reads the result back through oiiotool. The cases
// cover primaries that follow from the output space's name, primaries copied from the input while
// its space is kept, and none at all where neither source applies.
TEST(ExrColorTags, OiiotoolReportsTheSpaceWrittenAndItsPrimaries) {
  ScratchFolder folder;
  WriteTextFile(folder.Path("config.ocio"), kConfig);
  // Primaries a file states for a space of no known name, kept while the values stay in that space.
  const float stated[8] = {0.7f, 0.3f, 0.2f, 0.7f, 0.1f, 0.05f, 0.31f, 0.33f};
  WritePlate(folder.Path("plate.exr"), "plate", stated);
  WritePlate(folder.Path("cg.exr"), "ACEScg", nullptr);
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* space;           // as oiiotool reports it
    const char* chromaticities;  // as oiiotool prints them; nullptr: none written
  } cases[] = {
      {"the chart", {"--size", "8x4"}, "sRGB", "0.64, 0.33, 0.3, 0.6, 0.15, 0.06, 0.3127, 0.329"},
      {"ACEScg kept", {"--background", folder.Path("cg.exr")}, "ACEScg",
       "0.713, 0.293, 0.165, 0.83, 0.128, 0.044, 0.32168, 0.33767"},
      {"into ACES2065-1", {"--background", folder.Path("cg.exr"), "--colorspace-out", "ACES2065-1"}, "ACES2065-1",
       "0.7347, 0.2653, 0, 1, 0.0001, -0.077, 0.32168, 0.33767"},
      {"a stated space kept", {"--background", folder.Path("plate.exr")}, "plate",
       "0.7, 0.3, 0.2, 0.7, 0.1, 0.05, 0.31, 0.33"},
      {"out of a stated space", {"--background", folder.Path("plate.exr"), "--colorspace-out", "graded"}, "graded",
       nullptr},
      {"a data space", {"--background", folder.Path("cg.exr"), "--colorspace-out", "raw"}, "raw", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the same out.exr. That is fine here because a new oiiotool process
    // reads it each time, so no image cache inside the test can return the previous case's header.
    std::vector<std::string> arguments = {"render", "--quiet", "--colorconfig", folder.Path("config.ocio"), "-o",
                                          folder.Path("out.exr")};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ToolRun run = RunTool(arguments);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::string info = OiiotoolInfo(folder.Path("out.exr"));
    // The quotes are part of the search, so the name has to match whole and not merely as the
    // start of a longer one.
    EXPECT_NE(info.find("oiio:ColorSpace: \"" + std::string(c.space) + "\""), std::string::npos) << info;
    if (c.chromaticities != nullptr) {
      // The closing newline pins the end of the list: a white y of 0.33767 would not pass for an
      // expected 0.33.
      EXPECT_NE(info.find("chromaticities: " + std::string(c.chromaticities) + "\n"), std::string::npos) << info;
    } else {
      EXPECT_EQ(info.find("chromaticities"), std::string::npos) << info;
    }
    EXPECT_EQ(info.find("hwrt:"), std::string::npos) << info;  // no stand-in name is left behind
  }
}

// The rename works on an open descriptor and keeps the length of the name. The three refusals run
// first, on descriptors known to be open, and the successful rename then shows that the plate
// still has its attribute after the refused attempt.
TEST(ExrColorTags, TheHeaderRenameRefusesWhatItCannotFind) {
  ScratchFolder folder;
  WritePlate(folder.Path("plate.exr"), "plate", nullptr);
  WriteTextFile(folder.Path("note.txt"), "not a picture at all, though long enough to hold a header");
  const int exr = open(folder.Path("plate.exr").c_str(), O_RDWR);
  const int text = open(folder.Path("note.txt").c_str(), O_RDWR);
  ASSERT_GE(exr, 0);
  ASSERT_GE(text, 0);
  EXPECT_FALSE(RenameExrHeaderAttribute(text, "colorSpace", "colourSpc"));   // names of other lengths
  EXPECT_FALSE(RenameExrHeaderAttribute(text, "colorSpace", "colourSpac"));  // no OpenEXR file
  // Both names have 15 characters, so the lengths agree and the refusal has to come from the
  // search for the attribute.
  EXPECT_FALSE(RenameExrHeaderAttribute(exr, "hwrt:ColorSpace", "oiio:ColorSpace"));  // no such attribute
  // Only the case of the first letter changes, which keeps the length at 10.
  EXPECT_TRUE(RenameExrHeaderAttribute(exr, "colorSpace", "ColorSpace"));
  close(exr);
  close(text);
  const std::string info = OiiotoolInfo(folder.Path("plate.exr"));
  EXPECT_NE(info.find("ColorSpace: \"plate\""), std::string::npos) << info;
  // The search is case-sensitive, so the renamed "ColorSpace:" does not match it and only a
  // leftover of the old name would.
  EXPECT_EQ(info.find("colorSpace:"), std::string::npos) << info;
}
