// huewright lut: the map's grade sampled over an RGB lattice, with the lattice as the background, and written as
// a 3D LUT file.

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "sdk/param_block.h"
#include "sdk/stand_in_texmaps.h"
#include "tools/atomic_output_file.h"
#include "tools/commands.h"
#include "tools/lut_files.h"
#include "tools/lut_grade_check.h"
#include "tools/map_setup.h"
#include "tools/parallel_shading.h"
#include "tools/run_report.h"
#include "tools/tool_error.h"
#include "tools/value_text.h"

namespace {

// Both limits are accepted. Two points a side is the least that forms a cell to interpolate in.
int ParseLatticeSize(const std::string& text) {
  const auto size = ParseInt(TrimSpaces(text));
  if (!size || *size < kMinLatticeSize || *size > kMaxLatticeSize) {
    throw UsageError("--size \"" + text + "\" is not a lattice size",
                     "give the points a side, " + std::to_string(kMinLatticeSize) + " to " +
                         std::to_string(kMaxLatticeSize) + ", e.g. --size 33");
  }
  return *size;
}

// Splits at the first comma and writes to `spec` only once both numbers have passed, so a refused
// text leaves the domain as it was.
void ParseDomain(const std::string& text, LatticeSpec& spec) {
  const std::string fix = "give MIN,MAX with MIN below MAX, e.g. --domain -0.1,4";
  const auto comma = text.find(',');
  if (comma == std::string::npos) throw UsageError("--domain \"" + text + "\" is not MIN,MAX", fix);
  const auto low = ParseFloat(TrimSpaces(std::string_view(text).substr(0, comma)));
  const auto high = ParseFloat(TrimSpaces(std::string_view(text).substr(comma + 1)));
  if (!low || !high || !std::isfinite(*low) || !std::isfinite(*high)) {
    throw UsageError("--domain \"" + text + "\" is not two finite numbers", fix);
  }
  // Equal ends are refused as well, because a reader divides by the domain's width.
  if (!(*low < *high)) throw UsageError("--domain \"" + text + "\" is empty", fix);
  spec.domainMin = *low;
  spec.domainMax = *high;
}

// An explicit format wins over the file name. Without one, a name ending in .clf in upper or lower
// case gives CLF, and every other name gives cube, whatever its extension.
LutFormat ParseFormat(const std::string& text, const std::string& outputPath) {
  if (text.empty()) {
    // The length test has to come first: on a shorter path size() - 4 would wrap round and substr
    // would throw.
    const bool clfName = outputPath.size() >= 4 && ToLower(outputPath.substr(outputPath.size() - 4)) == ".clf";
    return clfName ? LutFormat::clf : LutFormat::cube;
  }
  const std::string lower = ToLower(text);
  if (lower == "cube") return LutFormat::cube;
  if (lower == "clf") return LutFormat::clf;
  throw UsageError("unknown LUT format \"" + text + "\"", "use --format cube or --format clf");
}

// A given `madeFrom` replaces the command line in the note; otherwise the arguments are joined
// with single spaces, without quoting, so the note is for reading and not for pasting back into a
// shell.
std::string Notes(const LutOptions& options) {
  std::string made = "made by huewright";
  if (!options.madeFrom.empty()) return made + " " + options.madeFrom;
  for (const std::string& argument : options.commandLine) made += ' ' + argument;
  return made;
}

}  // namespace

// Parses the options, prepares the map, shades the whole lattice in one picture, and writes the
// file only when every colour has proved finite. Refusals are thrown as errors; the notes on
// stderr near the end do not change the result, which is 0.
int RunLut(const LutOptions& options) {
  RunReport report("lut", 1, false, options.json);
  // Everything that can be refused is checked before the slow work starts.
  LatticeSpec spec;
  // An option left empty keeps the default from LatticeSpec: 65 points a side over 0 to 1.
  if (!options.sizeText.empty()) spec.size = ParseLatticeSize(options.sizeText);
  if (!options.domainText.empty()) ParseDomain(options.domainText, spec);
  if (!options.shaperText.empty()) {
    if (ToLower(options.shaperText) != "log") {
      throw UsageError("unknown shaper \"" + options.shaperText + "\"", "use --shaper log, or leave it out");
    }
    spec.logShaper = true;
  }
  const LutFormat format = ParseFormat(options.formatText, options.outputPath);
  const int threads = ParseThreadsOption(options.threadsText);
  // Constructed before the map is prepared, but written and committed only after the colour loop,
  // so an error thrown in between comes before any LUT text is written.
  AtomicOutputFile file(options.outputPath);

  PreparedMap prepared = PrepareMap(options.setup);
  Texmap& map = prepared.session->Map();
  IParamBlock2& block = prepared.session->Block();
  CheckGradeFitsLut(map, block, *prepared.catalog, prepared.time);

  // The lattice is the background: each lattice point is one pixel, shaded as any picture is.
  RgbaImage lattice = LatticePicture(LatticeAxis(spec));
  auto* latticeMap = new ImageTexmap;
  if (!latticeMap->SetImage(lattice.width, lattice.height, std::move(lattice.pixels))) {
    // The map does not hold the texmap yet, so it is released here before the throw.
    latticeMap->DeleteThis();
    throw Failure("the host refused the lattice picture", "use a smaller --size");
  }
  map.SetSubTexmap(0, latticeMap);
  // The pixels were moved out of `lattice`, so the error message below reads the background
  // colours from the texmap that now holds them.
  const std::vector<float>& latticeColours = latticeMap->Pixels();
  // Update can narrow this interval to the span over which the map stays valid. Only one time is
  // sampled, so it is not read afterwards.
  Interval valid = FOREVER;
  map.Update(prepared.time, valid);

  // At 65 points a side this is 274,625 points, shaded as a picture 65 wide and 4225 high into
  // 1,098,500 floats.
  const std::size_t points = static_cast<std::size_t>(spec.size) * static_cast<std::size_t>(spec.size) *
                             static_cast<std::size_t>(spec.size);
  std::vector<float> rgba(points * 4);
  ShadingRequest request;
  request.width = spec.size;
  // Point (r, g, b) is pixel (r, g + size * b), so reading the picture row by row already gives
  // the LUT's order, red fastest. At size 33, point (1, 2, 3) is pixel 1 + 33 * 101 = 3334, and
  // the loop below needs no reordering.
  request.height = spec.size * spec.size;
  request.time = prepared.time;
  request.threads = threads;
  request.rgbaOut = rgba.data();
  const ShadingResult shading = ShadeInParallel(map, request);

  SampledLut lut;
  lut.spec = spec;
  lut.title = "Huewright grade";
  lut.notes = {Notes(options),
               std::to_string(spec.size) + " points a side over " + FormatFloatShort(spec.domainMin) + " to " +
                   FormatFloatShort(spec.domainMax) + (spec.logShaper ? " through a log shaper" : "") +
                   "; readers clamp values outside that; RGB only"};
  lut.rgb.resize(points * 3);
  bool alphaChanged = false;
  for (std::size_t i = 0; i < points; ++i) {
    const float* colour = rgba.data() + i * 4;
    for (int c = 0; c < 3; ++c) {
      // One infinite or NaN channel stops the whole run, since the file has no way to leave a
      // point out.
      if (!std::isfinite(colour[c])) {
        const float* background = latticeColours.data() + i * 4;
        throw Failure("the grade gives " + FormatFloat9g(colour[c]) + " for the background " +
                          FormatFloatShort(background[0]) + "," + FormatFloatShort(background[1]) + "," +
                          FormatFloatShort(background[2]),
                      "a LUT holds finite numbers only; change the settings that divide by zero or overflow");
      }
      lut.rgb[i * 3 + static_cast<std::size_t>(c)] = colour[c];
    }
    // Alpha is only noted, never refused. Written as a negated equality so that a NaN alpha counts
    // as changed.
    alphaChanged = alphaChanged || !(colour[3] == 1.0f);
  }
  file.Write(format == LutFormat::clf ? ClfText(lut) : CubeText(lut));
  file.Commit();

  // A map that ignores its background still gives a valid file, so this is a note after the commit
  // and not an error.
  if (block.GetInt(prepared.catalog->FindOrExplain("map1Enabled").id, prepared.time) == 0) {
    std::fprintf(stderr, "huewright: note: map1Enabled is 0, so the map ignores the background and the LUT gives every "
                         "colour the same result\n");
  }
  if (alphaChanged) {
    std::fprintf(stderr, "huewright: note: the grade's alpha differs from the background's; a LUT keeps RGB only\n");
  }
  report.AddInput("scene", options.setup.scenePath);
  for (const std::string& path : options.setup.settingsPaths) report.AddInput("settings", path);
  report.FrameDone(1, options.outputPath, shading.seconds);
  report.SetThreads(shading.threads);
  report.AddFigure("pointsASide", spec.size);
  report.AddFigure("domainMin", spec.domainMin);
  report.AddFigure("domainMax", spec.domainMax);
  report.Finish(ExitStatus::success);
  // Quiet and JSON runs drop this summary only; the notes above go to stderr under either option.
  if (!options.quiet && !options.json) {
    std::printf("huewright: sampled %d^3 lattice points on %d thread%s in %.3f s, wrote %s (%s, domain %s to %s%s)\n",
                spec.size, shading.threads, shading.threads == 1 ? "" : "s", shading.seconds,
                options.outputPath.c_str(), format == LutFormat::clf ? "CLF" : "cube",
                FormatFloatShort(spec.domainMin).c_str(), FormatFloatShort(spec.domainMax).c_str(),
                spec.logShaper ? ", log shaper" : "");
  }
  return 0;
}
