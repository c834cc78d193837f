// huewright lut: the map's grade sampled over an RGB lattice, with the lattice as the background, written as a
// 3D LUT file, then checked against the map as a reader would apply it.

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "sdk/param_block.h"
#include "sdk/stand_in_texmaps.h"
#include "tools/common/atomic_output_file.h"
#include "tools/cli/lut_command.h"
#include "tools/images/image_library.h"
#include "tools/lut/lut_check.h"
#include "tools/lut/lut_files.h"
#include "tools/lut/lut_fit.h"
#include "tools/lut/lut_grade_check.h"
#include "tools/lut/lut_ocio_look.h"
#include "tools/lut/lut_sampling.h"
#include "tools/lut/lut_shaper.h"
#include "tools/session/map_setup.h"
#include "tools/render/parallel_shading.h"
#include "tools/render/run_report.h"
#include "tools/common/tool_error.h"
#include "tools/common/value_text.h"

namespace {

// Random colours in the check set, beside the lattice cells' centres.
constexpr std::size_t kRandomCheckColors = 1 << 18;
// Finer lattices follow the grade closely as they are, and their fit would take gigabytes.
constexpr int kLargestFittedSize = 65;
constexpr int kDefaultHaldSize = 64;  // level 8: a 512 × 512 picture

int ParseLatticeSize(const std::string& text) {
  const auto size = ParseInt(TrimSpaces(text));
  if (!size || *size < kMinLatticeSize || *size > kMaxLatticeSize) {
    throw UsageError("--size \"" + text + "\" is not a lattice size",
                     "give the points a side, " + std::to_string(kMinLatticeSize) + " to " +
                         std::to_string(kMaxLatticeSize) + ", e.g. --size 33");
  }
  return *size;
}

void ParseDomain(const std::string& text, LatticeSpec& spec) {
  const std::string fix = "give MIN,MAX with MIN below MAX, e.g. --domain -0.1,4";
  const auto comma = text.find(',');
  if (comma == std::string::npos) throw UsageError("--domain \"" + text + "\" is not MIN,MAX", fix);
  const auto low = ParseFloat(TrimSpaces(std::string_view(text).substr(0, comma)));
  const auto high = ParseFloat(TrimSpaces(std::string_view(text).substr(comma + 1)));
  if (!low || !high || !std::isfinite(*low) || !std::isfinite(*high)) {
    throw UsageError("--domain \"" + text + "\" is not two finite numbers", fix);
  }
  if (!(*low < *high)) throw UsageError("--domain \"" + text + "\" is empty", fix);
  spec.domainMin = *low;
  spec.domainMax = *high;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && ToLower(text.substr(text.size() - end.size())) == end;
}

LutFormat ParseFormat(const std::string& text, const std::string& outputPath) {
  if (text.empty()) {
    if (EndsWith(outputPath, ".clf")) return LutFormat::clf;
    if (EndsWith(outputPath, ".png") || EndsWith(outputPath, ".tif") || EndsWith(outputPath, ".tiff")) {
      return LutFormat::hald;
    }
    return LutFormat::cube;
  }
  const std::string lower = ToLower(text);
  if (lower == "cube") return LutFormat::cube;
  if (lower == "cube3d") return LutFormat::cube3d;
  if (lower == "cube-pair") return LutFormat::cubePair;
  if (lower == "clf") return LutFormat::clf;
  if (lower == "hald") return LutFormat::hald;
  throw UsageError("unknown LUT format \"" + text + "\"", "use --format cube, cube3d, cube-pair, clf or hald");
}

const char* FormatName(LutFormat format) {
  switch (format) {
    case LutFormat::cube3d: return "cube3d";
    case LutFormat::cubePair: return "cube-pair";
    case LutFormat::clf: return "clf";
    case LutFormat::hald: return "hald";
    default: return "cube";
  }
}

// The 1D stage asked for; empty: auto.
std::string ParseShaper(const std::string& text, LutFormat format) {
  const std::string lower = ToLower(TrimSpaces(text));
  if (!lower.empty() && lower != "auto" && lower != "curve" && lower != "log" && lower != "none") {
    throw UsageError("unknown shaper \"" + text + "\"", "use --shaper auto, curve, log or none");
  }
  const bool oneTable = format == LutFormat::cube3d || format == LutFormat::hald;
  if (oneTable && (lower == "curve" || lower == "log")) {
    throw UsageError(std::string("--format ") + FormatName(format) + " holds no shaper",
                     "use --format cube, cube-pair or clf for --shaper " + lower + ", or leave --shaper out");
  }
  if (oneTable) return "none";
  return lower == "auto" ? "" : lower;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The colour spaces asked for, as the conversions the LUT bakes in (the image library holds colour management).
LutColorConversions ParseColor(const LutOptions& options) {
  if (options.colorSpaceIn.empty() && options.colorSpaceOut.empty() && options.sourceSpace.empty()) return {};
  if (options.sourceSpace.empty() && options.colorSpaceOut.empty()) {
    throw UsageError("--colorspace-in needs the colour space of the pictures the LUT is for",
                     "add --colorspace-out NAME (the LUT's input and output then are in that space) or "
                     "--source-space NAME");
  }
  return ImageLibrary().lutColorConversions(
      {options.colorConfigPath, options.sourceSpace, options.colorSpaceIn, options.colorSpaceOut});
}

std::string FiguresText(const LutErrorFigures& figures) {
  char text[160];
  std::snprintf(text, sizeof text, "mean %.3f, 99.9th percentile %.3f, max %.3f", figures.mean, figures.p999, figures.max);
  return text;
}

// The mean, 99.9th percentile and largest difference as figures "<prefix>Mean", "<prefix>P999", "<prefix>Max".
void AddFigures(RunReport& report, const std::string& prefix, const LutErrorFigures& figures) {
  report.AddFigure(prefix + "Mean", figures.mean);
  report.AddFigure(prefix + "P999", figures.p999);
  report.AddFigure(prefix + "Max", figures.max);
}

// One sampled and checked choice of shaper.
struct CheckedLut {
  ShaperCandidate shaper;
  SampledLut lut;
  LutCheck check;
};

// Smaller is better: the rare worst colours first, then the largest, then the mean, each relative to the colour's
// size beyond 1 (the same as in codes up to 1).
bool Better(const LutCheck& a, const LutCheck& b) {
  if (a.relative.p999 != b.relative.p999) return a.relative.p999 < b.relative.p999;
  if (a.relative.max != b.relative.max) return a.relative.max < b.relative.max;
  return a.relative.mean < b.relative.mean;
}

// The file's values as written (a Hald picture holds 16-bit codes), applied as a reader does, against the map.
LutCheck Check(SampledLut& lut, LutFormat format, LutInterpolation interpolation, const GradeSampler& sampler) {
  if (format == LutFormat::hald) {
    for (float& value : lut.rgb) value = std::round(std::clamp(value, 0.0f, 1.0f) * 65535.0f) / 65535.0f;
  }
  const std::vector<float> colors = CheckColors(lut, kRandomCheckColors);
  std::vector<float> expected = sampler.Shade(colors).rgb;
  // A picture holds 0 to 1 only, as do the pictures a Hald is applied to: there the map's colours count clipped.
  if (format == LutFormat::hald) {
    for (float& value : expected) value = std::clamp(value, 0.0f, 1.0f);
  }
  return CompareWithMap(lut, interpolation, colors, expected);
}

}  // namespace

int RunLut(const LutOptions& options) {
  RunReport report("lut", 1, false, options.json);
  // Everything that can be refused is checked before the slow work starts.
  const LutFormat format = ParseFormat(options.formatText, options.outputPath);
  LatticeSpec spec;
  if (format == LutFormat::hald) spec.size = kDefaultHaldSize;
  if (!options.sizeText.empty()) spec.size = ParseLatticeSize(options.sizeText);
  if (!options.domainText.empty()) ParseDomain(options.domainText, spec);
  if (format == LutFormat::hald) {
    if (HaldLevel(spec.size) == 0) {
      throw UsageError("a Hald picture's points a side are a square, not " + std::to_string(spec.size),
                       "use --size 36, 49, 64, 81, 100 or 121 with --format hald");
    }
    if (spec.domainMin != 0.0f || spec.domainMax != 1.0f) {
      throw UsageError("a Hald picture spans 0 to 1 only", "leave out --domain with --format hald, or use --format cube");
    }
  }
  const std::string shaperAsked = ParseShaper(options.shaperText, format);
  const std::string latticeText = ToLower(TrimSpaces(options.latticeText));
  if (!latticeText.empty() && latticeText != "fitted" && latticeText != "exact") {
    throw UsageError("unknown lattice \"" + options.latticeText + "\"", "use --lattice fitted or --lattice exact");
  }
  const bool fitted = latticeText != "exact";
  if (!options.ocioLook.empty()) {
    if (format == LutFormat::hald) {
      throw UsageError("OpenColorIO reads no Hald picture", "use --ocio-look with --format cube, cube-pair or clf");
    }
    CheckOcioName(options.ocioLook, "--ocio-look");
  }
  const int threads = ParseThreadsOption(options.threadsText);
  const LutColorConversions color = ParseColor(options);
  // OpenColorIO (ocioconvert --lut, a FileTransform's best interpolation) and ffmpeg read a lattice tetrahedrally,
  // CLF asks for it; ImageMagick's Hald reading is trilinear.
  const LutInterpolation interpolation =
      format == LutFormat::hald ? LutInterpolation::trilinear : LutInterpolation::tetrahedral;

  // The outputs are claimed before the slow work too: each is written whole or not at all.
  std::unique_ptr<AtomicOutputFile> file, shaperFile, configFile;
  if (format != LutFormat::hald) file = std::make_unique<AtomicOutputFile>(options.outputPath);
  const std::string shaperPath = ShaperPathFor(options.outputPath);
  const std::string configPath = OcioConfigPathFor(options.outputPath);
  if (!options.ocioLook.empty()) configFile = std::make_unique<AtomicOutputFile>(configPath);

  PreparedMap prepared = PrepareMap(options.setup);
  Texmap& map = prepared.session->Map();
  IParamBlock2& block = prepared.session->Block();
  CheckGradeFitsLut(map, block, *prepared.catalog, prepared.time);
  const GradeSampler sampler{map, prepared.time, threads, color.toGrading, color.toOutput};
  sampler.Shade({0.0f, 0.0f, 0.0f});  // an image background, so the map states its curves for one

  std::vector<ShaperCandidate> candidates;
  std::vector<ShaperCandidate> curves = CurveShapers(map, spec, color.toGrading);
  if (shaperAsked.empty() || shaperAsked == "none") candidates.push_back(NoShaper());
  if (shaperAsked == "log" || (shaperAsked.empty() && spec.domainMax > 1.0f)) candidates.push_back(LogShaper());
  if (shaperAsked.empty() || shaperAsked == "curve") {
    if (curves.empty() && shaperAsked == "curve") {
      throw UsageError("the grade has no per-channel curve for a shaper (each channel reads several channels or "
                       "its curve is flat or turns back, or the conversion into the grading space mixes the channels)",
                       "use --shaper log or --shaper none");
    }
    candidates.insert(candidates.end(), curves.begin(), curves.end());
  }

  std::optional<CheckedLut> best;
  SampledColors latticeShading;
  std::vector<std::pair<std::string, LutCheck>> tried;
  for (const ShaperCandidate& candidate : candidates) {
    CheckedLut checked{candidate, {}, {}};
    checked.lut.spec = spec;
    checked.lut.shaper = candidate.tables;
    // CLF states a power as a power: no table between the reader and the grade's own curve.
    if (format == LutFormat::clf) checked.lut.exponents = candidate.exponents;
    const RgbaImage lattice = LatticePicture(LatticeAxesOf(spec, candidate.tables, checked.lut.exponents));
    std::vector<float> points;
    points.reserve(lattice.pixels.size() / 4 * 3);
    for (std::size_t i = 0; i < lattice.pixels.size(); i += 4) {
      points.insert(points.end(), {lattice.pixels[i], lattice.pixels[i + 1], lattice.pixels[i + 2]});
    }
    SampledColors shaded = sampler.Shade(points);
    checked.lut.rgb = std::move(shaded.rgb);
    checked.check = Check(checked.lut, format, interpolation, sampler);
    tried.emplace_back(candidate.name, checked.check);
    if (!best || Better(checked.check, best->check)) {
      best = std::move(checked);
      latticeShading = shaded;
    }
  }
  SampledLut& lut = best->lut;
  // Only the chosen lattice is fitted: the fit takes seconds, and it narrows the differences between shapers
  // without reordering them.
  if (fitted && spec.size <= kLargestFittedSize) {
    const FitSettings settings = FitSettingsFor(spec.size);
    const std::vector<float> fitColors = FitColors(lut, settings.colorsPerCell);
    FitLattice(lut, interpolation, fitColors, sampler.Shade(fitColors).rgb, threads, settings);
    best->check = Check(lut, format, interpolation, sampler);
  }
  const std::string shaperName = best->shaper.name;
  const bool powers = lut.exponents[0] > 0.0f;
  const char* const shaperWords = powers ? " through the grade's own per-channel curves, each one power"
                                  : shaperName == "curve" ? " through the grade's own per-channel curves"
                                  : shaperName == "log"  ? " through a log shaper"
                                                         : "";
  lut.title = "Huewright grade";
  std::string made = "made by huewright";
  if (!options.madeFrom.empty()) {
    made += " " + options.madeFrom;
  } else {
    for (const std::string& argument : options.commandLine) made += ' ' + argument;
  }
  lut.notes = {made,
               std::to_string(spec.size) + " points a side over " + FormatFloatShort(spec.domainMin) + " to " +
                   FormatFloatShort(spec.domainMax) + shaperWords + "; readers clamp values outside that; RGB only",
               std::string("against the map, read ") + InterpolationName(interpolation) + ", in 8-bit codes: " +
                   FiguresText(best->check.codes)};
  if (!color.source.empty()) {
    lut.notes.push_back("input in " + color.source + ", graded in " + color.grading + ", output in " + color.output);
  }

  switch (format) {
    case LutFormat::hald: ImageLibrary().writeSixteenBitPicture(options.outputPath, HaldPicture(lut)); break;
    case LutFormat::clf: file->Write(ClfText(lut)); break;
    case LutFormat::cube: file->Write(HasShaper(lut.shaper) ? CubeWithShaperText(lut) : CubeText(lut)); break;
    default: file->Write(CubeText(lut));
  }
  const bool pair = format == LutFormat::cubePair && HasShaper(lut.shaper);
  if (pair) shaperFile = std::make_unique<AtomicOutputFile>(shaperPath);
  if (pair) shaperFile->Write(CubeShaperText(lut));
  std::string processSpace = color.source.empty() ? "graded_input" : color.source;
  if (configFile) {
    OcioLookConfig config;
    config.lookName = options.ocioLook;
    config.processSpace = processSpace;
    if (pair) config.lutFiles.push_back(BaseName(shaperPath));
    config.lutFiles.push_back(BaseName(options.outputPath));
    config.interpolation = format == LutFormat::clf ? "" : "best";  // tetrahedral for the lattice, linear for a 1D table
    config.notes = {made, "the look " + options.ocioLook + " applies " + BaseName(options.outputPath) +
                              " in the colour space " + processSpace + ", the space the LUT takes its input in"};
    configFile->Write(OcioLookConfigText(config));
  }
  if (file) file->Commit();
  if (shaperFile) shaperFile->Commit();
  if (configFile) configFile->Commit();

  if (block.GetInt(prepared.catalog->FindOrExplain("map1Enabled").id, prepared.time) == 0) {
    std::fprintf(stderr, "huewright: note: map1Enabled is 0, so the map ignores the background and the LUT gives every "
                         "colour the same result\n");
  }
  if (latticeShading.alphaChanged) {
    std::fprintf(stderr, "huewright: note: the grade's alpha differs from the background's; a LUT keeps RGB only\n");
  }
  const bool wide = spec.domainMax > 1.0f;
  if (wide && !HasShaper(lut.shaper)) {
    std::fprintf(stderr,
                 "huewright: warning: the domain reaches %s with no shaper, so the lattice's even steps are coarse "
                 "where most values lie; use --shaper log%s\n",
                 FormatFloatShort(spec.domainMax).c_str(),
                 format == LutFormat::cube3d ? " with --format cube, cube-pair or clf" : "");
  }
  if (shaperName == "curve") {
    for (const std::string& note : best->shaper.notes) std::fprintf(stderr, "huewright: note: %s\n", note.c_str());
  }

  const LutCheck& check = best->check;
  report.AddInput("scene", options.setup.scenePath);
  for (const std::string& path : options.setup.settingsPaths) report.AddInput("settings", path);
  report.FrameDone(1, options.outputPath, latticeShading.seconds);
  report.SetThreads(latticeShading.threads);
  report.AddFigure("pointsASide", spec.size);
  report.AddFigure("domainMin", spec.domainMin);
  report.AddFigure("domainMax", spec.domainMax);
  report.AddFigure("checkedColours", static_cast<double>(check.colors));
  AddFigures(report, "error", check.codes);
  if (wide) AddFigures(report, "relativeError", check.relative);
  for (const auto& [name, figures] : tried) AddFigures(report, name + "ShaperError", figures.codes);
  report.AddDetail("format", FormatName(format));
  report.AddDetail("shaper", shaperName);
  report.AddDetail("lattice", fitted && spec.size <= kLargestFittedSize ? "fitted" : "exact");
  report.AddDetail("interpolation", InterpolationName(interpolation));
  if (format == LutFormat::clf && HasShaper(lut.shaper)) report.AddDetail("shaperNode", powers ? "Exponent" : "LUT1D");
  if (pair) report.AddDetail("shaperFile", shaperPath);
  if (configFile) {
    report.AddDetail("ocioConfig", configPath);
    report.AddDetail("processSpace", processSpace);
  }
  report.Finish(ExitStatus::success);
  if (!options.quiet && !options.json) {
    std::printf("huewright: sampled %d^3 lattice points on %d thread%s in %.3f s, wrote %s (%s, domain %s to %s%s)\n",
                spec.size, latticeShading.threads, latticeShading.threads == 1 ? "" : "s", latticeShading.seconds,
                options.outputPath.c_str(), FormatName(format), FormatFloatShort(spec.domainMin).c_str(),
                FormatFloatShort(spec.domainMax).c_str(),
                shaperName == "curve" ? ", the grade's curves as shaper" : shaperName == "log" ? ", log shaper" : "");
    if (pair) std::printf("huewright: wrote the shaper to %s\n", shaperPath.c_str());
    if (configFile) {
      std::printf("huewright: wrote %s: look \"%s\" applies the LUT in the colour space \"%s\"\n", configPath.c_str(),
                  options.ocioLook.c_str(), processSpace.c_str());
    }
    std::printf("huewright: against the map on %zu colours (lattice cells' centres and random ones, read %s): %s "
                "8-bit codes\n",
                check.colors, InterpolationName(interpolation), FiguresText(check.codes).c_str());
    if (wide) {
      std::printf("huewright: relative to values above 1: %s codes\n", FiguresText(check.relative).c_str());
    }
  }
  return 0;
}
