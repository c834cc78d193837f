// `huewright lut` checked by an outside reader: OpenColorIO reads the files we write and applies them, and what it
// gives must be the map's own colours at the lattice points and close to a direct render everywhere else.

#include <OpenColorIO/OpenColorIO.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "tests/cli/tool_process.h"
#include "tools/image_files.h"
#include "tools/lut_lattice.h"
#include "tools/value_text.h"

namespace OCIO = OCIO_NAMESPACE;

namespace {

// OpenColorIO's own file transform, as a compositor would set it up, applied to packed RGB floats in place.
void ApplyWithOpenColorIO(const std::string& lutPath, std::vector<float>& rgb) {
  OCIO::ConstConfigRcPtr config = OCIO::Config::CreateRaw();
  OCIO::FileTransformRcPtr transform = OCIO::FileTransform::Create();
  transform->setSrc(lutPath.c_str());
  transform->setInterpolation(OCIO::INTERP_LINEAR);
  OCIO::ConstCPUProcessorRcPtr processor = config->getProcessor(transform)->getDefaultCPUProcessor();
  OCIO::PackedImageDesc image(rgb.data(), static_cast<long>(rgb.size() / 3), 1, 3);
  processor->apply(image);
}

// The map's colours for these backgrounds, from `eval` with the foregrounds at their constant colours.
std::vector<float> EvalBackgrounds(const std::vector<std::string>& grade, const std::vector<float>& rgb) {
  std::string input;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    input += FormatFloat9g(rgb[i]) + ' ' + FormatFloat9g(rgb[i + 1]) + ' ' + FormatFloat9g(rgb[i + 2]) +
             " 1  0 1 0 1  0 0 1 1\n";
  }
  std::vector<std::string> arguments = {"eval"};
  arguments.insert(arguments.end(), grade.begin(), grade.end());
  const ToolRun run = RunTool(arguments, input);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  std::vector<float> result;
  std::istringstream lines(run.out);
  float r, g, b, a;
  while (lines >> r >> g >> b >> a) result.insert(result.end(), {r, g, b});
  EXPECT_EQ(result.size(), rgb.size());
  return result;
}

std::vector<float> LatticePoints(const LatticeSpec& spec) {
  const RgbaImage picture = LatticePicture(LatticeAxis(spec));
  std::vector<float> rgb;
  for (std::size_t i = 0; i < picture.pixels.size(); i += 4) {
    rgb.insert(rgb.end(), {picture.pixels[i], picture.pixels[i + 1], picture.pixels[i + 2]});
  }
  return rgb;
}

const std::vector<std::string> kDemoGrade = {"--preset", "demo"};

struct RoundTripCase {
  const char* name;
  std::vector<std::string> options;
  LatticeSpec spec;
};

void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }

class LutRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

}  // namespace

// At the lattice points a reader's interpolation has nothing to do, so any difference is the file's fault: digits
// lost, the lattice in the wrong order, the domain or the shaper misread.
TEST_P(LutRoundTrip, OpenColorIOGivesTheMapsColoursAtTheLatticePoints) {
  const RoundTripCase& c = GetParam();
  ScratchFolder folder;
  const std::string path = folder.Path(std::string("grade.") + (c.name[0] == 'c' && c.name[1] == 'l' ? "clf" : "cube"));
  std::vector<std::string> arguments = {"lut", "-o", path, "--size", std::to_string(c.spec.size)};
  arguments.insert(arguments.end(), kDemoGrade.begin(), kDemoGrade.end());
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  const ToolRun run = RunTool(arguments);
  ASSERT_EQ(run.exitStatus, 0) << run.err;

  const std::vector<float> points = LatticePoints(c.spec);
  const std::vector<float> expected = EvalBackgrounds(kDemoGrade, points);
  std::vector<float> applied = points;
  ApplyWithOpenColorIO(path, applied);
  ASSERT_EQ(applied.size(), expected.size());
  float worst = 0.0f;
  std::size_t worstAt = 0;
  for (std::size_t i = 0; i < applied.size(); ++i) {
    const float difference = std::fabs(applied[i] - expected[i]);
    if (!(difference <= worst)) worst = difference, worstAt = i;
  }
  EXPECT_LE(worst, 1e-5f) << "at component " << worstAt << ": OpenColorIO " << applied[worstAt] << ", the map "
                          << expected[worstAt];
}

INSTANTIATE_TEST_SUITE_P(
    LutFiles, LutRoundTrip,
    ::testing::Values(RoundTripCase{"cube", {}, LatticeSpec{.size = 9}},
                      RoundTripCase{"cubeWideDomain", {"--domain", "-0.25,2"}, LatticeSpec{.size = 7, .domainMin = -0.25f, .domainMax = 2.0f}},
                      RoundTripCase{"cubeLogShaper", {"--domain", "0,16", "--shaper", "log"},
                                    LatticeSpec{.size = 8, .domainMin = 0.0f, .domainMax = 16.0f, .logShaper = true}},
                      RoundTripCase{"clf", {}, LatticeSpec{.size = 9}},
                      RoundTripCase{"clfLogShaper", {"--domain", "-0.5,8", "--shaper", "log"},
                                    LatticeSpec{.size = 6, .domainMin = -0.5f, .domainMax = 8.0f, .logShaper = true}}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

namespace {

struct CodeDifferences {
  double mean = 0.0;
  double p999 = 0.0;
};

// Differences of red, green and blue in 8-bit codes (255 a unit), over every pixel.
CodeDifferences DifferenceInCodes(const std::vector<float>& rgb, const std::vector<float>& rgba) {
  std::vector<double> codes;
  for (std::size_t i = 0, j = 0; i < rgb.size(); i += 3, j += 4) {
    for (std::size_t c = 0; c < 3; ++c) codes.push_back(std::fabs(static_cast<double>(rgb[i + c]) - static_cast<double>(rgba[j + c])) * 255.0);
  }
  CodeDifferences result;
  for (const double code : codes) result.mean += code;
  result.mean /= static_cast<double>(codes.size());
  std::sort(codes.begin(), codes.end());
  result.p999 = codes[static_cast<std::size_t>(std::ceil(0.999 * static_cast<double>(codes.size()))) - 1];
  return result;
}

}  // namespace

// The photograph through the LUT in OpenColorIO against the map's own render of it: between the lattice points
// the reader interpolates, and the grade must still come out within a fraction of a code. The demo grade's input
// gamma (0.8, infinitely steep at black) and its shadow tint curve most between the first two lattice steps of
// an even lattice; the log shaper spends more points there and brings the rare worst pixels under 1.5 codes,
// which an even lattice of 65 points cannot (1.71 codes measured).
TEST(LutExport, ThePhotographThroughTheLutMatchesTheDirectRender) {
  ScratchFolder folder;
  const std::string photo = std::string(HUEWRIGHT_TEST_DATA) + "/astronaut.png";
  std::vector<std::string> render = {"render", "--quiet", "--background", photo, "-o", folder.Path("direct.exr")};
  render.insert(render.end(), kDemoGrade.begin(), kDemoGrade.end());
  const ToolRun rendered = RunTool(render);
  ASSERT_EQ(rendered.exitStatus, 0) << rendered.err;
  const RgbaImage direct = ReadImageFile(folder.Path("direct.exr"), "direct render");
  const RgbaImage source = ReadImageFile(photo, "photograph");
  ASSERT_EQ(direct.pixels.size(), source.pixels.size());

  const struct {
    int size;
    bool logShaper;
    double meanLimit, p999Limit;  // 0: only reported
  } cases[] = {{33, false, 0, 0}, {65, false, 0.25, 2.0}, {33, true, 0, 0}, {65, true, 0.25, 1.5}};
  for (const auto& c : cases) {
    // A file name of its own: OpenColorIO caches what it read by path.
    const std::string path = folder.Path("grade" + std::to_string(c.size) + (c.logShaper ? "log" : "") + ".cube");
    std::vector<std::string> lut = {"lut", "--quiet", "--size", std::to_string(c.size), "-o", path};
    if (c.logShaper) lut.insert(lut.end(), {"--shaper", "log"});
    lut.insert(lut.end(), kDemoGrade.begin(), kDemoGrade.end());
    const ToolRun written = RunTool(lut);
    ASSERT_EQ(written.exitStatus, 0) << written.err;
    std::vector<float> rgb;
    for (std::size_t i = 0; i < source.pixels.size(); i += 4) {
      rgb.insert(rgb.end(), {source.pixels[i], source.pixels[i + 1], source.pixels[i + 2]});
    }
    ApplyWithOpenColorIO(path, rgb);
    const CodeDifferences differences = DifferenceInCodes(rgb, direct.pixels);
    const std::string what = std::to_string(c.size) + (c.logShaper ? " points a side, log shaper" : " points a side");
    std::printf("demo grade, %s: mean %.4f codes, 99.9th percentile %.4f codes\n", what.c_str(), differences.mean,
                differences.p999);
    if (c.meanLimit > 0) {
      EXPECT_LE(differences.mean, c.meanLimit) << what;
      EXPECT_LE(differences.p999, c.p999Limit) << what;
    }
  }
}

TEST(LutExport, RefusesWhatALutCannotHoldWithOneLineAndNoFile) {
  ScratchFolder folder;
  const std::string photo = std::string(HUEWRIGHT_TEST_DATA) + "/astronaut.png";
  const ToolRun saved = RunTool({"render", "--quiet", "--foreground", photo, "--set", "greenSource=FG", "--save-scene",
                                 folder.Path("fg.hws"), "-o", folder.Path("fg.png")});
  ASSERT_EQ(saved.exitStatus, 0) << saved.err;
  const std::string out = folder.Path("grade.cube");
  const struct {
    std::vector<std::string> options;
    const char* named;
  } cases[] = {
      {{"--size", "1"}, "--size \"1\""},
      {{"--size", "130"}, "--size \"130\""},
      {{"--domain", "1,0"}, "--domain \"1,0\" is empty"},
      {{"--domain", "0;1"}, "--domain \"0;1\""},
      {{"--domain", "0,inf"}, "finite"},
      {{"--shaper", "gamma"}, "shaper \"gamma\""},
      {{"--format", "3dl"}, "format \"3dl\""},
      {{"--set", "blueOperation=Alpha"}, "background's alpha (blueOperation is Alpha from BG)"},
      {{"--scene", folder.Path("fg.hws")}, "foreground image (greenSource is FG and map2 holds an image)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"lut", "-o", out};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.exitStatus, 2) << c.named;
    EXPECT_EQ(run.err.rfind("huewright: error: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.named;
  }
  EXPECT_EQ(folder.Files(), (std::vector<std::string>{"fg.hws", "fg.png"}));
}

TEST(LutExport, NotesWhatTheLutLeavesOut) {
  ScratchFolder folder;
  const ToolRun plain = RunTool({"lut", "--quiet", "--size", "3", "-o", folder.Path("plain.cube")});
  ASSERT_EQ(plain.exitStatus, 0) << plain.err;
  EXPECT_EQ(plain.err, "");
  // A black alpha changes nothing in the colours: the note, and the same lattice as without it.
  const ToolRun alpha = RunTool({"lut", "--quiet", "--size", "3", "--set", "alphaOperation=Black (0)", "-o",
                                 folder.Path("alpha.cube")});
  ASSERT_EQ(alpha.exitStatus, 0) << alpha.err;
  EXPECT_EQ(alpha.err, "huewright: note: the grade's alpha differs from the background's; a LUT keeps RGB only\n");
  const auto lattice = [&](const char* name) {
    const std::string text = ReadTextFile(folder.Path(name));
    return text.substr(text.find("LUT_3D_SIZE"));
  };
  EXPECT_EQ(lattice("plain.cube"), lattice("alpha.cube"));

  const ToolRun ignored = RunTool({"lut", "--quiet", "--size", "2", "--set", "map1Enabled=0", "-o", folder.Path("c.cube")});
  ASSERT_EQ(ignored.exitStatus, 0) << ignored.err;
  EXPECT_NE(ignored.err.find("note: map1Enabled is 0"), std::string::npos) << ignored.err;
}

TEST(LutExport, LatticeSizesAtTheEndsOfTheRangeAreWritten) {
  ScratchFolder folder;
  for (int size : {2, 129}) {
    const std::string path = folder.Path("edge" + std::to_string(size) + ".cube");
    const ToolRun run = RunTool({"lut", "--quiet", "--size", std::to_string(size), "-o", path});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::string text = ReadTextFile(path);
    EXPECT_NE(text.find("LUT_3D_SIZE " + std::to_string(size) + "\n"), std::string::npos) << size;
    // One line a lattice point after the header lines.
    const long long lines = std::count(text.begin(), text.end(), '\n');
    EXPECT_GE(lines, static_cast<long long>(size) * size * size) << size;
    EXPECT_LE(lines, static_cast<long long>(size) * size * size + 12) << size;
  }
}
