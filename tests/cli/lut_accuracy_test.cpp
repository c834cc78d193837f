// How close the LUT files come to the map through the readers that take them: OpenColorIO over the test
// photograph for a mild and a strong grade, ffmpeg's lut1d and lut3d against OpenColorIO on the same files,
// ImageMagick's Hald CLUT, an OpenColorIO look through oiiotool, and colour spaces baked into a file. The figures
// the tool prints must tell the truth about the file it wrote.

#include <OpenImageIO/imagebuf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "tests/cli/lut_readers.h"
#include "tests/shared/run_quietly.h"

using namespace lut_test;
using huewright::testing::RunQuietly;

namespace {

// Under a sanitizer a fitted 65-point LUT of the photograph takes minutes (gigabytes under the thread sanitizer),
// and these tests fit several: the figures are arithmetic, checked in the plain build; the LUT paths' memory and
// threads are checked under the sanitizers by the LutExport, LutFit and LutCommand tests, on smaller lattices.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define SKIP_UNDER_SANITIZERS() GTEST_SKIP() << "the LUT accuracy figures are checked in the plain build"
#else
#define SKIP_UNDER_SANITIZERS() static_cast<void>(0)
#endif

const std::string kPhoto = std::string(HUEWRIGHT_TEST_DATA) + "/astronaut.png";

// The map's own render of the photograph, unclipped.
std::vector<float> DirectRender(ScratchFolder& folder, const std::vector<std::string>& grade, const std::string& name,
                                const std::vector<std::string>& extra = {}) {
  const std::string path = folder.Path(name);
  const ToolRun rendered = RunTool(Concatenated(Concatenated({"render", "--quiet", "--background", kPhoto, "-o", path}, grade), extra));
  EXPECT_EQ(rendered.exitStatus, 0) << rendered.err;
  return RgbOf(ReadImageFile(path, "direct render").pixels);
}

std::vector<float> PhotoRgb() { return RgbOf(ReadImageFile(kPhoto, "photograph").pixels); }

std::string WriteLut(const std::vector<std::string>& grade, const std::string& path, const std::vector<std::string>& options = {}) {
  const ToolRun run = RunTool(Concatenated(Concatenated({"lut", "--json", "-o", path}, grade), options));
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  return run.out;
}

// The number after "key": in the tool's JSON.
double JsonFigure(const std::string& json, const std::string& key) {
  const std::size_t at = json.find("\"" + key + "\": ");
  EXPECT_NE(at, std::string::npos) << key << " in " << json;
  return at == std::string::npos ? -1.0 : std::stod(json.substr(at + key.size() + 4));
}

std::vector<float> Clipped(std::vector<float> rgb) {
  for (float& value : rgb) value = std::clamp(value, 0.0f, 1.0f);
  return rgb;
}

void Report(const char* what, const CodeDifferences& d) {
  std::printf("%s: mean %.3f, 99.9th percentile %.3f, max %.3f 8-bit codes\n", what, d.mean, d.p999, d.max);
  std::fflush(stdout);  // before the next child process inherits the buffer
}

struct GradeTarget {
  const char* name;
  std::vector<std::string> grade;
  int size;
  double mean, p999, max;
  const char* extension = ".cube";  // ".clf": the curves as the CLF's Exponent node
};

}  // namespace

// The photograph through the default file (the grade's curves in the shaper, a fitted lattice) in OpenColorIO as
// ocioconvert --lut applies it, against the map's render (and the CLF, whose shaper is the curves' own power). At
// 65 points both grades keep a mean of 0.10, a 99.9th percentile of 1.0 and a maximum of 3 codes; at 33 points a
// 99.9th percentile of 2. The strong grade's 1.999 there has no room: its saturation clamp bends dark saturated
// colours inside the coarse cells. Every step is deterministic (the map's bits, a fit that gives the same lattice on
// any number of threads, the reader's own arithmetic), so the figure does not wander from run to run or machine to
// machine, and any change to the fit that costs the coarse file fails here.
TEST(LutAccuracy, ThePhotographThroughOpenColorIOMatchesTheDirectRender) {
  SKIP_UNDER_SANITIZERS();
  ScratchFolder folder;
  const std::vector<float> photo = PhotoRgb();
  const GradeTarget targets[] = {
      {"demo", kDemoGrade, 65, 0.10, 1.0, 3.0},
      {"demo", kDemoGrade, 33, 0.20, 2.0, 4.0},
      {"strong", kStrongGrade, 65, 0.10, 1.0, 3.0},
      {"strong", kStrongGrade, 65, 0.10, 1.0, 3.0, ".clf"},
      {"strong", kStrongGrade, 33, 0.35, 2.0, 5.0},
  };
  for (const GradeTarget& t : targets) {
    const std::vector<float> direct = DirectRender(folder, t.grade, std::string(t.name) + ".exr");
    // A file name of its own: OpenColorIO caches what it read by path.
    const std::string path = folder.Path(std::string(t.name) + std::to_string(t.size) + t.extension);
    WriteLut(t.grade, path, {"--size", std::to_string(t.size)});
    std::vector<float> applied = photo;
    ApplyWithOpenColorIO({path}, applied);
    const CodeDifferences d = DifferenceInCodes(applied, direct);
    const std::string what = std::string(t.name) + " grade, " + std::to_string(t.size) + " points, " + t.extension;
    Report(what.c_str(), d);
    EXPECT_LE(d.mean, t.mean) << what;
    EXPECT_LE(d.p999, t.p999) << what;
    EXPECT_LE(d.max, t.max) << what;
  }
}

// The printed figures come from the file as written, read as the reader reads it: over random colours of the
// domain OpenColorIO's differences from the map agree with them.
TEST(LutAccuracy, TheFiguresPrintedAreTheFilesOwn) {
  SKIP_UNDER_SANITIZERS();
  ScratchFolder folder;
  for (const char* format : {"cube", "clf"}) {
    const std::string path = folder.Path(std::string("strong33.") + format);
    const std::string json = WriteLut(kStrongGrade, path, {"--size", "33"});
    std::mt19937 random(3u);
    std::vector<float> colors(3 * 60000);
    for (float& value : colors) value = static_cast<float>(random() % 1000001) / 1000000.0f;
    const std::vector<float> expected = EvalBackgrounds(kStrongGrade, colors);
    std::vector<float> applied = colors;
    ApplyWithOpenColorIO({path}, applied);
    const CodeDifferences measured = DifferenceInCodes(applied, expected);
    Report(format, measured);
    const double mean = JsonFigure(json, "errorMean"), p999 = JsonFigure(json, "errorP999");
    EXPECT_NEAR(mean, measured.mean, 0.3 * measured.mean) << json;
    EXPECT_NEAR(p999, measured.p999, 0.3 * measured.p999) << json;
    EXPECT_GE(JsonFigure(json, "errorMax") * 1.2, measured.max) << json;
  }
}

namespace {

// ffmpeg reading the photograph's float samples (its own 8-bit to float conversion is not exact), planar G, B, R.
std::vector<float> ThroughFfmpeg(ScratchFolder& folder, const std::vector<float>& rgb, int width, int height,
                                 const std::string& filters) {
  const std::size_t pixels = rgb.size() / 3;
  std::vector<float> planes(rgb.size());
  for (std::size_t i = 0; i < pixels; ++i) {
    planes[i] = rgb[i * 3 + 1], planes[pixels + i] = rgb[i * 3 + 2], planes[2 * pixels + i] = rgb[i * 3];
  }
  const std::string in = folder.Path("in.raw"), out = folder.Path("out.raw");
  {
    std::FILE* file = std::fopen(in.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return {};
    std::fwrite(planes.data(), sizeof(float), planes.size(), file);
    std::fclose(file);
  }
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const int status = RunQuietly({"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "gbrpf32le", "-s", size,
                                 "-i", in, "-vf", filters, "-f", "rawvideo", "-pix_fmt", "gbrpf32le", out});
  EXPECT_EQ(status, 0) << filters;
  std::vector<float> result(rgb.size());
  std::FILE* file = std::fopen(out.c_str(), "rb");
  if (file == nullptr) return {};
  const std::size_t read = std::fread(planes.data(), sizeof(float), planes.size(), file);
  std::fclose(file);
  EXPECT_EQ(read, planes.size());
  for (std::size_t i = 0; i < pixels; ++i) {
    result[i * 3] = planes[2 * pixels + i], result[i * 3 + 1] = planes[i], result[i * 3 + 2] = planes[pixels + i];
  }
  return result;
}

}  // namespace

// ffmpeg takes one table a file: the 3D .cube alone, or the pair's shaper through lut1d before lut3d; on the same
// files it gives what OpenColorIO gives, for both grades.
TEST(LutAccuracy, FfmpegReadsTheOneTableFormsAsOpenColorIODoes) {
  SKIP_UNDER_SANITIZERS();
  ScratchFolder folder;
  const std::vector<float> photo = PhotoRgb();
  const struct {
    const char* name;
    std::vector<std::string> grade;
  } grades[] = {{"demo", kDemoGrade}, {"strong", kStrongGrade}};
  const struct {
    const char* format;
    const char* filters;
    bool pair;
  } forms[] = {{"cube3d", "lut3d=file=", false}, {"cube-pair", "lut1d=file=", true}};
  for (const auto& g : grades) {
    const std::vector<float> direct = DirectRender(folder, g.grade, std::string(g.name) + ".exr");
    for (const auto& form : forms) {
      const std::string stem = std::string(g.name) + "-" + form.format;
      const std::string path = folder.Path(stem + ".cube");
      WriteLut(g.grade, path, {"--format", form.format});
      const std::string shaper = folder.Path(stem + ".shaper.cube");
      const std::string filters = form.pair ? std::string(form.filters) + shaper + ",lut3d=file=" + path
                                            : std::string(form.filters) + path;
      const std::vector<float> viaFfmpeg = ThroughFfmpeg(folder, photo, 512, 512, filters);
      std::vector<float> viaOcio = photo;
      ApplyWithOpenColorIO(form.pair ? std::vector<std::string>{shaper, path} : std::vector<std::string>{path}, viaOcio);
      const CodeDifferences between = DifferenceInCodes(viaFfmpeg, viaOcio);
      Report((stem + ", ffmpeg against OpenColorIO").c_str(), between);
      Report((stem + ", ffmpeg against the map").c_str(), DifferenceInCodes(viaFfmpeg, direct));
      EXPECT_LE(between.max, 1.0) << stem;
    }
  }
}

// ImageMagick applies the Hald picture to an 8-bit photograph; written at 16 bits it shows the lattice's own error
// (a Hald holds no shaper, and pictures hold 0 to 1, so the render counts clipped).
TEST(LutAccuracy, ImageMagickAppliesTheHaldPicture) {
  SKIP_UNDER_SANITIZERS();
  ScratchFolder folder;
  const std::vector<float> direct = Clipped(DirectRender(folder, kDemoGrade, "demo.exr"));
  const std::string hald = folder.Path("demo-hald.png");
  const std::string json = WriteLut(kDemoGrade, hald);
  EXPECT_EQ(JsonFigure(json, "pointsASide"), 64.0) << json;
  const std::string out = folder.Path("through-hald.png");
  ASSERT_EQ(RunQuietly({"/usr/bin/convert", kPhoto, hald, "-hald-clut", "-depth", "16", out}), 0);
  const CodeDifferences d = DifferenceInCodes(RgbOf(ReadImageFile(out, "ImageMagick's output").pixels), direct);
  Report("demo grade through the Hald picture", d);
  EXPECT_LE(d.mean, 0.10);
  EXPECT_LE(d.p999, 2.0);
  EXPECT_LE(d.max, 3.0);
}

// The look config names the LUT and its process space; oiiotool applies the look by name, for both grades as close
// as the file itself comes.
TEST(LutAccuracy, TheOcioLookAppliesTheGradeInOiiotool) {
  SKIP_UNDER_SANITIZERS();
  ScratchFolder folder;
  const struct {
    const char* name;
    std::vector<std::string> grade;
  } grades[] = {{"demo", kDemoGrade}, {"strong", kStrongGrade}};
  for (const auto& g : grades) {
    const std::vector<float> direct = DirectRender(folder, g.grade, std::string(g.name) + ".exr");
    const std::string lut = folder.Path(std::string(g.name) + ".cube"), config = folder.Path(std::string(g.name) + ".ocio");
    const std::string json = WriteLut(g.grade, lut, {"--ocio-look", "the grade"});
    EXPECT_NE(json.find("\"ocioConfig\": \"" + config + "\""), std::string::npos) << json;
    const std::string out = folder.Path(std::string(g.name) + "-looked.exr");
    ASSERT_EQ(RunQuietly({"oiiotool", "--colorconfig", config, kPhoto, "--ociolook:from=graded_input:to=graded_input",
                          "the grade", "-d", "float", "-o", out}),
              0);
    const CodeDifferences d = DifferenceInCodes(RgbOf(ReadImageFile(out, "oiiotool's output").pixels), direct);
    Report((std::string(g.name) + " grade as an OpenColorIO look").c_str(), d);
    EXPECT_LE(d.mean, 0.10) << g.name;
    EXPECT_LE(d.p999, 1.0) << g.name;
    EXPECT_LE(d.max, 3.0) << g.name;
  }
}

namespace {

// A plate of scene-linear values up to 16, tagged as the space the config calls linear.
std::vector<float> WriteLinearPlate(const std::string& path, const char* space) {
  constexpr int kSide = 128;
  std::mt19937 random(11u);
  std::vector<float> rgba(kSide * kSide * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) {
    // Even in stops from 2^-10 to 16, so the shadows get their share.
    rgba[i] = i % 4 == 3 ? 1.0f : std::exp2(static_cast<float>(random() % 140001) / 10000.0f - 10.0f);
  }
  auto out = OIIO::ImageOutput::create(path);
  OIIO::ImageSpec spec(kSide, kSide, 4, OIIO::TypeDesc::FLOAT);
  spec.attribute("colorSpace", space);
  EXPECT_TRUE(out && out->open(path, spec) && out->write_image(OIIO::TypeDesc::FLOAT, rgba.data()));
  if (out) out->close();
  return RgbOf(rgba);
}

// Differences relative to the value where it exceeds 1, in codes.
CodeDifferences RelativeDifferences(const std::vector<float>& a, const std::vector<float>& reference) {
  std::vector<float> scaledA(a.size()), scaledB(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    const float scale = std::max(1.0f, std::fabs(reference[i]));
    scaledA[i] = a[i] / scale, scaledB[i] = reference[i] / scale;
  }
  return DifferenceInCodes(scaledA, scaledB);
}

}  // namespace

// Over a domain beyond 1 the figures also count relative to the value where it exceeds 1: OpenColorIO's relative
// differences over random colours of that domain agree with them. The tool's check set also holds the cells'
// centres, where the interpolation misses most, so its figures lie somewhat above the random colours' alone.
TEST(LutAccuracy, TheRelativeFiguresOfAWideDomainAreTheFilesOwn) {
  SKIP_UNDER_SANITIZERS();
  ScratchFolder folder;
  const std::string path = folder.Path("wide.cube");
  const std::string json = WriteLut(kDemoGrade, path, {"--size", "33", "--domain", "0,16"});
  std::mt19937 random(5u);
  std::vector<float> colors(3 * 60000);
  for (float& value : colors) value = static_cast<float>(random() % 1600001) / 100000.0f;
  const std::vector<float> expected = EvalBackgrounds(kDemoGrade, colors);
  std::vector<float> applied = colors;
  ApplyWithOpenColorIO({path}, applied);
  const CodeDifferences measured = RelativeDifferences(applied, expected);
  Report("demo grade over 0 to 16, relative", measured);
  const double mean = JsonFigure(json, "relativeErrorMean"), p999 = JsonFigure(json, "relativeErrorP999");
  for (const auto& [printed, random] : {std::pair{mean, measured.mean}, std::pair{p999, measured.p999}}) {
    EXPECT_GE(printed * 1.1, random) << json;
    EXPECT_LE(printed, random * 1.5) << json;
  }
  EXPECT_GE(JsonFigure(json, "relativeErrorMax") * 1.2, measured.max) << json;
}

// A grade made in a display or log space, baked into a linear-in, linear-out LUT: OpenColorIO applying the file
// to a linear plate gives what a render of the plate graded in that space gives. The log space's differences are
// counted in that space: back in linear, one code of log is 4 % of the value.
TEST(LutAccuracy, BakesTheGradingSpaceIntoALinearFile) {
  SKIP_UNDER_SANITIZERS();
  ScratchFolder folder;
  // The built-in config's display space, and a user's config whose log space is per channel, so the grade's
  // curves still go into the shaper with the conversion before them.
  const std::string studio = folder.Path("studio.ocio");
  WriteTextFile(studio,
                "ocio_profile_version: 2\n"
                "roles:\n  default: lin\n  scene_linear: lin\n"
                "file_rules:\n  - !<Rule> {name: Default, colorspace: lin}\n"
                "displays:\n  screen:\n    - !<View> {name: Raw, colorspace: lin}\n"
                "colorspaces:\n"
                "  - !<ColorSpace>\n    name: lin\n"
                "  - !<ColorSpace>\n    name: log\n"
                "    from_scene_reference: !<GroupTransform> {children: [!<RangeTransform> {min_in_value: 0.0009765625, "
                "min_out_value: 0.0009765625}, !<LogAffineTransform> {base: 2, log_side_slope: 0.0625, log_side_offset: 0.625}]}\n");
  const struct {
    const char* name;
    std::vector<std::string> config;
    const char* linear;
    const char* grading;
    double mean, p999;
  } cases[] = {{"display", {}, "linear", "sRGB", 0.15, 3.0},
               {"log", {"--colorconfig", studio}, "lin", "log", 0.10, 2.0}};
  for (const auto& c : cases) {
    const std::string plate = folder.Path(std::string(c.name) + "-plate.exr");
    const std::vector<float> values = WriteLinearPlate(plate, c.linear);
    const std::string graded = folder.Path(std::string(c.name) + "-graded.exr");
    const ToolRun render = RunTool(Concatenated(Concatenated({"render", "--quiet", "--background", plate, "--colorspace-in", c.grading,
                                                              "--colorspace-out", c.linear, "-o", graded},
                                                             kDemoGrade),
                                                c.config));
    ASSERT_EQ(render.exitStatus, 0) << render.err;
    const std::string lut = folder.Path(std::string(c.name) + ".cube");
    const std::string json = WriteLut(kDemoGrade, lut,
                                      Concatenated({"--colorspace-in", c.grading, "--colorspace-out", c.linear, "--domain", "0,16"}, c.config));
    EXPECT_EQ(json.find("\"shaper\": \""), json.find("\"shaper\": \"curve\"")) << json;
    std::vector<float> applied = values;
    ApplyWithOpenColorIO({lut}, applied);
    std::vector<float> reference = RgbOf(ReadImageFile(graded, "graded plate").pixels);
    CodeDifferences d;
    if (c.config.empty()) {
      d = RelativeDifferences(applied, reference);
    } else {
      const OCIO::ConstConfigRcPtr config = OCIO::Config::CreateFromFile(studio.c_str());
      const OCIO::ConstCPUProcessorRcPtr toLog = config->getProcessor("lin", "log")->getDefaultCPUProcessor();
      for (std::vector<float>* rgb : {&applied, &reference}) {
        OCIO::PackedImageDesc image(rgb->data(), static_cast<long>(rgb->size() / 3), 1, 3);
        toLog->apply(image);
      }
      d = DifferenceInCodes(applied, reference);
    }
    Report((std::string("linear plate graded in ") + c.grading).c_str(), d);
    EXPECT_LE(d.mean, c.mean) << c.name;
    EXPECT_LE(d.p999, c.p999) << c.name;
  }
}
