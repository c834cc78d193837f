// `huewright lut` checked by an outside reader: OpenColorIO reads every form of file we write, and at the lattice
// points of an exact lattice it gives the map's own colours; what a LUT cannot hold is refused or noted.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "tests/cli/lut_readers.h"

using namespace lut_test;

namespace {

struct RoundTripCase {
  const char* name;
  const char* file;  // the output's name, which also picks the format
  std::vector<std::string> options;
  LatticeSpec spec;
  const char* shaper;  // the shaper the tool must have chosen
  bool powers = false;  // a CLF that states the grade's curves as an Exponent node
};

void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }

class LutRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

}  // namespace

// At the lattice points a reader's interpolation has nothing to do, so any difference is the file's fault: digits
// lost, the lattice in the wrong order, the domain or a shaper misread, the lattice sampled where the shaper does
// not lead.
TEST_P(LutRoundTrip, OpenColorIOGivesTheMapsColorsAtTheLatticePoints) {
  const RoundTripCase& c = GetParam();
  ScratchFolder folder;
  const std::string path = folder.Path(c.file);
  const std::vector<std::string> arguments = Concatenated(
      Concatenated({"lut", "--json", "--lattice", "exact", "-o", path, "--size", std::to_string(c.spec.size)}, kDemoGrade),
      c.options);
  const ToolRun run = RunTool(arguments);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find(std::string("\"shaper\": \"") + c.shaper + "\""), std::string::npos) << run.out;

  const bool pair = std::string(c.name) == "cubePair";
  const std::string shaperPath = pair ? folder.Path("grade.shaper.cube") : path;
  const ShaperTables tables = ReadShaperTables(shaperPath);
  const ShaperExponents exponents = ReadClfExponents(path);
  EXPECT_EQ(exponents[0] > 0.0f, c.powers) << run.out;
  EXPECT_EQ(HasShaper(tables), std::string(c.shaper) != "none" && !c.powers);
  const std::vector<float> points = LatticePoints(c.spec, tables, exponents);
  const std::vector<float> expected = EvalBackgrounds(kDemoGrade, points);
  std::vector<float> applied = points;
  ApplyWithOpenColorIO(pair ? std::vector<std::string>{shaperPath, path} : std::vector<std::string>{path}, applied);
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
    ::testing::Values(
        RoundTripCase{"cube", "grade.cube", {"--shaper", "none"}, LatticeSpec{.size = 9}, "none"},
        RoundTripCase{"cube3dWideDomain", "grade.cube", {"--format", "cube3d", "--domain", "-0.25,2"},
                      LatticeSpec{.size = 7, .domainMin = -0.25f, .domainMax = 2.0f}, "none"},
        RoundTripCase{"cubeLogShaper", "grade.cube", {"--domain", "0,16", "--shaper", "log"},
                      LatticeSpec{.size = 8, .domainMin = 0.0f, .domainMax = 16.0f}, "log"},
        RoundTripCase{"cubeCurves", "grade.cube", {}, LatticeSpec{.size = 9}, "curve"},
        RoundTripCase{"cubePair", "grade.cube", {"--format", "cube-pair"}, LatticeSpec{.size = 9}, "curve"},
        RoundTripCase{"clf", "grade.clf", {"--shaper", "none"}, LatticeSpec{.size = 9}, "none"},
        RoundTripCase{"clfLogShaper", "grade.clf", {"--domain", "-0.5,8", "--shaper", "log"},
                      LatticeSpec{.size = 6, .domainMin = -0.5f, .domainMax = 8.0f}, "log"},
        RoundTripCase{"clfCurves", "grade.clf", {"--shaper", "curve"}, LatticeSpec{.size = 9}, "curve", true},
        RoundTripCase{"clfCurvesWideDomain", "grade.clf", {"--shaper", "curve", "--domain", "0,4"},
                      LatticeSpec{.size = 7, .domainMin = 0.0f, .domainMax = 4.0f}, "curve", true},
        // Below 0 the map mirrors its power, which is no power of the domain's fraction: the table stays.
        RoundTripCase{"clfCurvesBelowZero", "grade.clf", {"--shaper", "curve", "--domain", "-0.25,2"},
                      LatticeSpec{.size = 7, .domainMin = -0.25f, .domainMax = 2.0f}, "curve"}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// The grade's curves in the shaper are its own input levels: for the demo grade (gamma 0.8 after no channel
// change) every channel's table is the normalised power, sampled at the table's entries.
TEST(LutShaper, TheCurveShaperHoldsTheGradesInputLevels) {
  ScratchFolder folder;
  const ToolRun run = RunTool(Concatenated({"lut", "--quiet", "--size", "5", "--shaper", "curve", "-o", folder.Path("g.cube")},
                                           {"--set", "inputGamma=0.8", "--set", "inputLow=0.1"}));
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const ShaperTables tables = ReadShaperTables(folder.Path("g.cube"));
  ASSERT_EQ(tables[0].size(), static_cast<std::size_t>(kShaperSize));
  for (std::size_t i = 0; i < tables[0].size(); i += 97) {
    const double x = static_cast<double>(i) / (kShaperSize - 1);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(tables[c][i], std::pow(x, 0.8), 2e-6) << "entry " << i;
  }
}

// A channel that reads several channels (here red reads the hue) leaves its input to the lattice, with a note
// that names it; the channels that read one channel keep their curves.
TEST(LutShaper, AChannelThatReadsSeveralIsLeftToTheLattice) {
  ScratchFolder folder;
  const ToolRun run = RunTool({"lut", "--quiet", "--size", "5", "--shaper", "curve", "--set", "inputGamma=0.8", "--set",
                               "redOperation=Hue", "-o", folder.Path("g.cube")});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.err.find("note: the red channel reads more than one channel, so its curve is left to the lattice"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("green channel"), std::string::npos) << run.err;
  const ShaperTables tables = ReadShaperTables(folder.Path("g.cube"));
  ASSERT_EQ(tables[0].size(), static_cast<std::size_t>(kShaperSize));
  for (std::size_t i = 0; i < tables[0].size(); i += 97) {
    const double x = static_cast<double>(i) / (kShaperSize - 1);
    EXPECT_NEAR(tables[0][i], x, 2e-6) << "entry " << i;
    for (int c = 1; c < 3; ++c) EXPECT_NEAR(tables[c][i], std::pow(x, 0.8), 2e-6) << "entry " << i;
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
      {{"--lattice", "round"}, "lattice \"round\""},
      {{"--format", "cube3d", "--shaper", "log"}, "--format cube3d holds no shaper"},
      {{"--format", "hald", "--size", "65"}, "a square, not 65"},
      {{"--format", "hald", "--domain", "0,4"}, "spans 0 to 1 only"},
      {{"--format", "hald", "--ocio-look", "grade"}, "OpenColorIO reads no Hald picture"},
      {{"--ocio-look", "a:b"}, "--ocio-look \"a:b\""},
      {{"--shaper", "curve", "--set", "globalOperation=HLS Working Mode"}, "no per-channel curve"},
      {{"--colorspace-in", "sRGB"}, "--colorspace-in needs the colour space of the pictures"},
      {{"--colorspace-in", "nonesuch", "--colorspace-out", "linear"}, "nonesuch"},
      {{"--set", "blueOperation=Alpha"}, "background's alpha (blueOperation is Alpha from BG)"},
      {{"--scene", folder.Path("fg.hws")}, "foreground image (greenSource is FG and map2 holds an image)"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(Concatenated({"lut", "-o", out}, c.options));
    EXPECT_EQ(run.exitStatus, 2) << c.named;
    EXPECT_EQ(run.err.rfind("huewright: error: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.named;
  }
  EXPECT_EQ(folder.Files(), (std::vector<std::string>{"fg.hws", "fg.png"}));

  // The refusal's own advice is enough: either fix it names makes the same scene a LUT.
  for (const char* fix : {"map2Enabled=0", "greenSource=BG"}) {
    const ToolRun fixed = RunTool({"lut", "--quiet", "--size", "3", "--scene", folder.Path("fg.hws"), "--set", fix, "-o", out});
    EXPECT_EQ(fixed.exitStatus, 0) << fix << ": " << fixed.err;
    EXPECT_TRUE(std::filesystem::exists(out)) << fix;
    std::filesystem::remove(out);
  }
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

// A domain above 1 on an even lattice spends most points on the few brightest values: the tool says so and names
// the log shaper, but not when a shaper is there or the domain ends at 1.
TEST(LutExport, WarnsOfAWideDomainWithoutAShaper) {
  ScratchFolder folder;
  const struct {
    std::vector<std::string> options;
    bool warns;
  } cases[] = {
      {{"--domain", "0,16", "--shaper", "none"}, true},
      {{"--domain", "0,16", "--format", "cube3d"}, true},
      {{"--domain", "0,16", "--shaper", "log"}, false},
      {{"--domain", "0,16"}, false},  // the automatic choice takes a shaper there
      {{"--domain", "-0.5,1", "--shaper", "none"}, false},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(Concatenated({"lut", "--quiet", "--size", "9", "--preset", "demo", "-o", folder.Path("w.cube")}, c.options));
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const bool warned = run.err.find("huewright: warning: the domain reaches 16 with no shaper") != std::string::npos &&
                        run.err.find("use --shaper log") != std::string::npos;
    EXPECT_EQ(warned, c.warns) << run.err;
  }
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
