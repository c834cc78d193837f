// huewright lut: the map's grade sampled over an RGB lattice, with the lattice as the background, written as a
// 3D LUT file, then checked against the map as a reader would apply it.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sdk/param_block.h"
#include "sdk/stand_in_texmaps.h"
#include "tools/common/atomic_output_file.h"
#include "tools/cli/lut_command.h"
#include "tools/cli/lut_request.h"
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

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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

// The files the run writes, claimed before the slow work: each is written whole or not at all. A Hald picture is
// written by the image library, which claims its own; the shaper beside a cube pair is claimed once it is known
// to be there.
struct LutOutputs {
  std::unique_ptr<AtomicOutputFile> file, configFile;
  std::string shaperPath, configPath;
};

LutOutputs ClaimOutputs(const LutOptions& options, const LutRequest& request) {
  LutOutputs outputs;
  if (request.format != LutFormat::hald) outputs.file = std::make_unique<AtomicOutputFile>(options.outputPath);
  outputs.shaperPath = ShaperPathFor(options.outputPath);
  outputs.configPath = OcioConfigPathFor(options.outputPath);
  if (!options.ocioLook.empty()) outputs.configFile = std::make_unique<AtomicOutputFile>(outputs.configPath);
  return outputs;
}

// The shapers to try: the one asked for, or with auto each that suits the domain and the grade.
std::vector<ShaperCandidate> ShaperCandidates(Texmap& map, const LutRequest& request) {
  const std::string& asked = request.shaperAsked;
  std::vector<ShaperCandidate> candidates;
  std::vector<ShaperCandidate> curves = CurveShapers(map, request.spec, request.color.toGrading);
  if (asked.empty() || asked == "none") candidates.push_back(NoShaper());
  if (asked == "log" || (asked.empty() && request.spec.domainMax > 1.0f)) candidates.push_back(LogShaper());
  if (asked.empty() || asked == "curve") {
    if (curves.empty() && asked == "curve") {
      throw UsageError("the grade has no per-channel curve for a shaper (each channel reads several channels or "
                       "its curve is flat or turns back, or the conversion into the grading space mixes the channels)",
                       "use --shaper log or --shaper none");
    }
    candidates.insert(candidates.end(), curves.begin(), curves.end());
  }
  return candidates;
}

// One sampled and checked choice of shaper.
struct CheckedLut {
  ShaperCandidate shaper;
  SampledLut lut;
  LutCheck check;
};

// The best of the shapers tried, with how its lattice was shaded and every candidate's check.
struct ChosenLut {
  CheckedLut best;
  SampledColors latticeShading;
  std::vector<std::pair<std::string, LutCheck>> tried;
};

// Smaller is better: the rare worst colours first, then the largest, then the mean, each relative to the colour's
// size beyond 1 (the same as in codes up to 1).
bool Better(const LutCheck& a, const LutCheck& b) {
  if (a.relative.p999 != b.relative.p999) return a.relative.p999 < b.relative.p999;
  if (a.relative.max != b.relative.max) return a.relative.max < b.relative.max;
  return a.relative.mean < b.relative.mean;
}

// The file's values as written (a Hald picture holds 16-bit codes), applied as a reader does, against the map.
LutCheck Check(SampledLut& lut, const LutRequest& request, const GradeSampler& sampler) {
  if (request.format == LutFormat::hald) {
    for (float& value : lut.rgb) value = std::round(std::clamp(value, 0.0f, 1.0f) * 65535.0f) / 65535.0f;
  }
  const std::vector<float> colors = CheckColors(lut, kRandomCheckColors);
  std::vector<float> expected = sampler.Shade(colors).rgb;
  // A picture holds 0 to 1 only, as do the pictures a Hald is applied to: there the map's colours count clipped.
  if (request.format == LutFormat::hald) {
    for (float& value : expected) value = std::clamp(value, 0.0f, 1.0f);
  }
  return CompareWithMap(lut, request.interpolation, colors, expected);
}

// The map shaded at the lattice points the shaper leads to, and checked.
CheckedLut SampleAndCheck(const ShaperCandidate& candidate, const LutRequest& request, const GradeSampler& sampler,
                          SampledColors& shaded) {
  CheckedLut checked{candidate, {}, {}};
  checked.lut.spec = request.spec;
  checked.lut.shaper = candidate.tables;
  // CLF states a power as a power: no table between the reader and the grade's own curve.
  if (request.format == LutFormat::clf) checked.lut.exponents = candidate.exponents;
  const RgbaImage lattice = LatticePicture(LatticeAxesOf(request.spec, candidate.tables, checked.lut.exponents));
  std::vector<float> points;
  points.reserve(lattice.pixels.size() / 4 * 3);
  for (std::size_t i = 0; i < lattice.pixels.size(); i += 4) {
    points.insert(points.end(), {lattice.pixels[i], lattice.pixels[i + 1], lattice.pixels[i + 2]});
  }
  shaded = sampler.Shade(points);
  checked.lut.rgb = std::move(shaded.rgb);
  checked.check = Check(checked.lut, request, sampler);
  return checked;
}

ChosenLut ChooseLut(const std::vector<ShaperCandidate>& candidates, const LutRequest& request,
                    const GradeSampler& sampler) {
  std::optional<CheckedLut> best;
  SampledColors latticeShading;
  std::vector<std::pair<std::string, LutCheck>> tried;
  for (const ShaperCandidate& candidate : candidates) {
    SampledColors shaded;
    CheckedLut checked = SampleAndCheck(candidate, request, sampler, shaded);
    tried.emplace_back(candidate.name, checked.check);
    if (!best || Better(checked.check, best->check)) {
      best = std::move(checked);
      latticeShading = shaded;
    }
  }
  return {std::move(*best), std::move(latticeShading), std::move(tried)};
}

// Only the chosen lattice is fitted: the fit takes seconds, and it narrows the differences between shapers without
// reordering them.
void Fit(CheckedLut& chosen, const LutRequest& request, const GradeSampler& sampler) {
  const FitSettings settings = FitSettingsFor(request.spec.size);
  const std::vector<float> fitColors = FitColors(chosen.lut, settings.colorsPerCell, request.threads);
  FitLattice(chosen.lut, request.interpolation, fitColors, sampler.Shade(fitColors).rgb, request.threads, settings);
  chosen.check = Check(chosen.lut, request, sampler);
}

// What the files' notes name as the grade's source.
std::string MadeBy(const LutOptions& options) {
  std::string made = "made by huewright";
  if (!options.madeFrom.empty()) {
    made += " " + options.madeFrom;
  } else {
    for (const std::string& argument : options.commandLine) made += ' ' + argument;
  }
  return made;
}

// The title and the notes the LUT file carries: its source, its lattice and shaper, and how close it came.
void Describe(CheckedLut& chosen, const LutRequest& request, const std::string& made) {
  SampledLut& lut = chosen.lut;
  const LatticeSpec& spec = request.spec;
  const std::string& shaperName = chosen.shaper.name;
  const bool powers = lut.exponents[0] > 0.0f;
  const char* const shaperWords = powers ? " through the grade's own per-channel curves, each one power"
                                  : shaperName == "curve" ? " through the grade's own per-channel curves"
                                  : shaperName == "log"  ? " through a log shaper"
                                                         : "";
  lut.title = "Huewright grade";
  lut.notes = {made,
               std::to_string(spec.size) + " points a side over " + FormatFloatShort(spec.domainMin) + " to " +
                   FormatFloatShort(spec.domainMax) + shaperWords + "; readers clamp values outside that; RGB only",
               std::string("against the map, read ") + InterpolationName(request.interpolation) + ", in 8-bit codes: " +
                   FiguresText(chosen.check.codes)};
  if (!request.color.source.empty()) {
    const LutColorConversions& color = request.color;
    lut.notes.push_back("input in " + color.source + ", graded in " + color.grading + ", output in " + color.output);
  }
}

// What was written beside the LUT file itself.
struct WrittenFiles {
  bool shaperFile = false;  // the shaper of a cube pair
  bool ocioConfig = false;
  std::string processSpace;  // the config look's colour space
};

// Writes every file, then commits them together.
WrittenFiles WriteFiles(const LutOptions& options, const LutRequest& request, const SampledLut& lut,
                        const std::string& made, LutOutputs& outputs) {
  switch (request.format) {
    case LutFormat::hald: ImageLibrary().writeSixteenBitPicture(options.outputPath, HaldPicture(lut)); break;
    case LutFormat::clf: outputs.file->Write(ClfText(lut)); break;
    case LutFormat::cube: outputs.file->Write(HasShaper(lut.shaper) ? CubeWithShaperText(lut) : CubeText(lut)); break;
    default: outputs.file->Write(CubeText(lut));
  }
  WrittenFiles written;
  written.shaperFile = request.format == LutFormat::cubePair && HasShaper(lut.shaper);
  std::unique_ptr<AtomicOutputFile> shaperFile;
  if (written.shaperFile) shaperFile = std::make_unique<AtomicOutputFile>(outputs.shaperPath);
  if (written.shaperFile) shaperFile->Write(CubeShaperText(lut));
  written.processSpace = request.color.source.empty() ? "graded_input" : request.color.source;
  written.ocioConfig = outputs.configFile != nullptr;
  if (outputs.configFile) {
    OcioLookConfig config;
    config.lookName = options.ocioLook;
    config.processSpace = written.processSpace;
    if (written.shaperFile) config.lutFiles.push_back(BaseName(outputs.shaperPath));
    config.lutFiles.push_back(BaseName(options.outputPath));
    // Tetrahedral for the lattice, linear for a 1D table.
    config.interpolation = request.format == LutFormat::clf ? "" : "best";
    config.notes = {made, "the look " + options.ocioLook + " applies " + BaseName(options.outputPath) +
                              " in the colour space " + written.processSpace + ", the space the LUT takes its input in"};
    outputs.configFile->Write(OcioLookConfigText(config));
  }
  if (outputs.file) outputs.file->Commit();
  if (shaperFile) shaperFile->Commit();
  if (outputs.configFile) outputs.configFile->Commit();
  return written;
}

// What the LUT leaves out of the grade, and a domain too wide for an even lattice.
void PrintNotes(const PreparedMap& prepared, const LutRequest& request, const ChosenLut& chosen) {
  IParamBlock2& block = prepared.session->Block();
  if (block.GetInt(prepared.catalog->FindOrExplain("map1Enabled").id, prepared.time) == 0) {
    std::fprintf(stderr, "huewright: note: map1Enabled is 0, so the map ignores the background and the LUT gives every "
                         "colour the same result\n");
  }
  if (chosen.latticeShading.alphaChanged) {
    std::fprintf(stderr, "huewright: note: the grade's alpha differs from the background's; a LUT keeps RGB only\n");
  }
  if (request.spec.domainMax > 1.0f && !HasShaper(chosen.best.lut.shaper)) {
    std::fprintf(stderr,
                 "huewright: warning: the domain reaches %s with no shaper, so the lattice's even steps are coarse "
                 "where most values lie; use --shaper log%s\n",
                 FormatFloatShort(request.spec.domainMax).c_str(),
                 request.format == LutFormat::cube3d ? " with --format cube, cube-pair or clf" : "");
  }
  if (chosen.best.shaper.name == "curve") {
    for (const std::string& note : chosen.best.shaper.notes) std::fprintf(stderr, "huewright: note: %s\n", note.c_str());
  }
}

// The run's inputs, lattice, error figures and files in the report, which prints it with --json.
void FinishReport(RunReport& report, const LutOptions& options, const LutRequest& request, const ChosenLut& chosen,
                  const LutOutputs& outputs, const WrittenFiles& written) {
  const LatticeSpec& spec = request.spec;
  const LutCheck& check = chosen.best.check;
  const SampledLut& lut = chosen.best.lut;
  report.AddInput("scene", options.setup.scenePath);
  for (const std::string& path : options.setup.settingsPaths) report.AddInput("settings", path);
  report.FrameDone(1, options.outputPath, chosen.latticeShading.seconds);
  report.SetThreads(chosen.latticeShading.threads);
  report.AddFigure("pointsASide", spec.size);
  report.AddFigure("domainMin", static_cast<double>(spec.domainMin));
  report.AddFigure("domainMax", static_cast<double>(spec.domainMax));
  report.AddFigure("checkedColours", static_cast<double>(check.colors));
  AddFigures(report, "error", check.codes);
  if (spec.domainMax > 1.0f) AddFigures(report, "relativeError", check.relative);
  for (const auto& [name, figures] : chosen.tried) AddFigures(report, name + "ShaperError", figures.codes);
  report.AddDetail("format", LutFormatName(request.format));
  report.AddDetail("shaper", chosen.best.shaper.name);
  report.AddDetail("lattice", request.fitted ? "fitted" : "exact");
  report.AddDetail("interpolation", InterpolationName(request.interpolation));
  if (request.format == LutFormat::clf && HasShaper(lut.shaper)) {
    report.AddDetail("shaperNode", lut.exponents[0] > 0.0f ? "Exponent" : "LUT1D");
  }
  if (written.shaperFile) report.AddDetail("shaperFile", outputs.shaperPath);
  if (written.ocioConfig) {
    report.AddDetail("ocioConfig", outputs.configPath);
    report.AddDetail("processSpace", written.processSpace);
  }
  report.Finish(ExitStatus::success);
}

// The summary lines: what was sampled and written, and how close the file comes to the map.
void PrintSummary(const LutOptions& options, const LutRequest& request, const ChosenLut& chosen,
                  const LutOutputs& outputs, const WrittenFiles& written) {
  const LatticeSpec& spec = request.spec;
  const SampledColors& shading = chosen.latticeShading;
  const LutCheck& check = chosen.best.check;
  const std::string& shaperName = chosen.best.shaper.name;
  std::printf("huewright: sampled %d^3 lattice points on %d thread%s in %.3f s, wrote %s (%s, domain %s to %s%s)\n",
              spec.size, shading.threads, shading.threads == 1 ? "" : "s", shading.seconds, options.outputPath.c_str(),
              LutFormatName(request.format), FormatFloatShort(spec.domainMin).c_str(),
              FormatFloatShort(spec.domainMax).c_str(),
              shaperName == "curve" ? ", the grade's curves as shaper" : shaperName == "log" ? ", log shaper" : "");
  if (written.shaperFile) std::printf("huewright: wrote the shaper to %s\n", outputs.shaperPath.c_str());
  if (written.ocioConfig) {
    std::printf("huewright: wrote %s: look \"%s\" applies the LUT in the colour space \"%s\"\n",
                outputs.configPath.c_str(), options.ocioLook.c_str(), written.processSpace.c_str());
  }
  std::printf("huewright: against the map on %zu colours (lattice cells' centres and random ones, read %s): %s "
              "8-bit codes\n",
              check.colors, InterpolationName(request.interpolation), FiguresText(check.codes).c_str());
  if (spec.domainMax > 1.0f) {
    std::printf("huewright: relative to values above 1: %s codes\n", FiguresText(check.relative).c_str());
  }
}

}  // namespace

int RunLut(const LutOptions& options) {
  RunReport report("lut", 1, false, options.json);
  // What can be refused is refused, and the outputs claimed, before the slow work starts.
  const LutRequest request = CheckedLutRequest(options);
  LutOutputs outputs = ClaimOutputs(options, request);

  PreparedMap prepared = PrepareMap(options.setup);
  Texmap& map = prepared.session->Map();
  CheckGradeFitsLut(map, prepared.session->Block(), *prepared.catalog, prepared.time);
  const GradeSampler sampler{map, prepared.time, request.threads, request.color.toGrading, request.color.toOutput};
  sampler.Shade({0.0f, 0.0f, 0.0f});  // an image background, so the map states its curves for one

  ChosenLut chosen = ChooseLut(ShaperCandidates(map, request), request, sampler);
  if (request.fitted) Fit(chosen.best, request, sampler);
  const std::string made = MadeBy(options);
  Describe(chosen.best, request, made);
  const WrittenFiles written = WriteFiles(options, request, chosen.best.lut, made, outputs);

  PrintNotes(prepared, request, chosen);
  FinishReport(report, options, request, chosen, outputs, written);
  if (!options.quiet && !options.json) PrintSummary(options, request, chosen, outputs, written);
  return 0;
}
