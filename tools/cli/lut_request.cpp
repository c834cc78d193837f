// The lut command's options checked into a request: everything that can be refused is refused here, before the
// slow work starts.

#include "tools/cli/lut_request.h"

#include <cmath>
#include <string>

#include "tools/common/tool_error.h"
#include "tools/common/value_text.h"
#include "tools/lut/lut_ocio_look.h"
#include "tools/session/map_setup.h"

namespace {

// A Hald picture of level L has L² points a side and is L³ pixels wide and high: 8² = 64 points,
// and 64³ = 262,144 colours fill 512 × 512 pixels exactly.
constexpr int kDefaultHaldSize = 64;  // level 8: a 512 × 512 picture

// Both limits are themselves allowed. Text that does not parse as an integer takes the same error
// as a number out of range, and the message quotes the text as typed, before trimming.
int ParseLatticeSize(const std::string& text) {
  const auto size = ParseInt(TrimSpaces(text));
  if (!size || *size < kMinLatticeSize || *size > kMaxLatticeSize) {
    throw UsageError("--size \"" + text + "\" is not a lattice size",
                     "give the points a side, " + std::to_string(kMinLatticeSize) + " to " +
                         std::to_string(kMaxLatticeSize) + ", e.g. --size 33");
  }
  return *size;
}

// Splits at the first comma and trims each side, so "-0.1, 8" reads as -0.1 and 8. The spec is
// written only after every check has passed.
void ParseDomain(const std::string& text, LatticeSpec& spec) {
  const std::string fix = "give MIN,MAX with MIN below MAX, e.g. --domain -0.1,4";
  const auto comma = text.find(',');
  if (comma == std::string::npos) throw UsageError("--domain \"" + text + "\" is not MIN,MAX", fix);
  const auto low = ParseFloat(TrimSpaces(std::string_view(text).substr(0, comma)));
  const auto high = ParseFloat(TrimSpaces(std::string_view(text).substr(comma + 1)));
  // Infinities and NaN are turned away here, which leaves the comparison below with ordinary
  // numbers.
  if (!low || !high || !std::isfinite(*low) || !std::isfinite(*high)) {
    throw UsageError("--domain \"" + text + "\" is not two finite numbers", fix);
  }
  // Equal ends are refused as well as reversed ones: "1,1" would leave the lattice no width to
  // spread its points over.
  if (!(*low < *high)) throw UsageError("--domain \"" + text + "\" is empty", fix);
  spec.domainMin = *low;
  spec.domainMax = *high;
}

// Only the text is lowered, so the ending must be passed in lower case: "Demo.CLF" matches ".clf".
// The length test comes first because the subtraction would wrap around for a text shorter than
// the ending.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && ToLower(text.substr(text.size() - end.size())) == end;
}

// A given format wins over the extension, so "--format cube -o x.png" is cube. Without one, an
// unknown or absent extension falls to cube rather than to an error.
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

// The lattice's size and domain, with what a Hald picture cannot hold refused.
LatticeSpec ParseLattice(const LutOptions& options, LutFormat format) {
  LatticeSpec spec;
  // The order matters: the Hald default goes in first, a given --size replaces it, and the checks
  // below then see the size that will be used.
  if (format == LutFormat::hald) spec.size = kDefaultHaldSize;
  if (!options.sizeText.empty()) spec.size = ParseLatticeSize(options.sizeText);
  if (!options.domainText.empty()) ParseDomain(options.domainText, spec);
  if (format == LutFormat::hald) {
    // Level 0 means that no Hald picture has this many points a side, as with 33, which is not a
    // square.
    if (HaldLevel(spec.size) == 0) {
      throw UsageError("a Hald picture's points a side are a square, not " + std::to_string(spec.size),
                       "use --size 36, 49, 64, 81, 100 or 121 with --format hald");
    }
    // An exact comparison is enough, since 0 and 1 have exact floating-point values; a spelled-out
    // "--domain 0,1" therefore passes.
    if (spec.domainMin != 0.0f || spec.domainMax != 1.0f) {
      throw UsageError("a Hald picture spans 0 to 1 only", "leave out --domain with --format hald, or use --format cube");
    }
  }
  return spec;
}

// The 1D stage asked for; empty: auto.
std::string ParseShaper(const std::string& text, LutFormat format) {
  // The word is checked before the format is considered, so a misspelt shaper is reported as such
  // even for a format that holds none.
  const std::string lower = ToLower(TrimSpaces(text));
  if (!lower.empty() && lower != "auto" && lower != "curve" && lower != "log" && lower != "none") {
    throw UsageError("unknown shaper \"" + text + "\"", "use --shaper auto, curve, log or none");
  }
  // These two formats carry a single 3D table. Asking for curve or log with them is an error,
  // while auto and an empty text quietly become "none".
  const bool oneTable = format == LutFormat::cube3d || format == LutFormat::hald;
  if (oneTable && (lower == "curve" || lower == "log")) {
    throw UsageError(std::string("--format ") + LutFormatName(format) + " holds no shaper",
                     "use --format cube, cube-pair or clf for --shaper " + lower + ", or leave --shaper out");
  }
  if (oneTable) return "none";
  // "auto" and no option at all both leave as an empty string, the request's sign to try each
  // shaper.
  return lower == "auto" ? "" : lower;
}

// Whether the lattice is fitted as asked; refuses an unknown word.
bool ParseFitted(const std::string& text) {
  const std::string lower = ToLower(TrimSpaces(text));
  if (!lower.empty() && lower != "fitted" && lower != "exact") {
    throw UsageError("unknown lattice \"" + text + "\"", "use --lattice fitted or --lattice exact");
  }
  // Empty text counts as fitted.
  return lower != "exact";
}

// An empty name means no look was asked for, which suits every format.
void CheckOcioLook(const std::string& look, LutFormat format) {
  if (look.empty()) return;
  if (format == LutFormat::hald) {
    throw UsageError("OpenColorIO reads no Hald picture", "use --ocio-look with --format cube, cube-pair or clf");
  }
  CheckOcioName(look, "--ocio-look");
}

// The colour spaces asked for, as the conversions the LUT bakes in (the image library holds colour management).
LutColorConversions ParseColor(const LutOptions& options) {
  // With no space named there is nothing to convert, and a --colorconfig given alone has no
  // effect.
  if (options.colorSpaceIn.empty() && options.colorSpaceOut.empty() && options.sourceSpace.empty()) return {};
  // Past the line above, both being empty means that only --colorspace-in was given, which says
  // nothing of the pictures' own space.
  if (options.sourceSpace.empty() && options.colorSpaceOut.empty()) {
    throw UsageError("--colorspace-in needs the colour space of the pictures the LUT is for",
                     "add --colorspace-out NAME (the LUT's input and output then are in that space) or "
                     "--source-space NAME");
  }
  // The four strings go by position: config, source, grading space, output. Swapping two would
  // still compile.
  return ImageLibrary().lutColorConversions(
      {options.colorConfigPath, options.sourceSpace, options.colorSpaceIn, options.colorSpaceOut});
}

}  // namespace

// Gives the same words that ParseFormat accepts, so messages can quote them as option values; the
// default branch serves LutFormat::cube.
const char* LutFormatName(LutFormat format) {
  switch (format) {
    case LutFormat::cube3d: return "cube3d";
    case LutFormat::cubePair: return "cube-pair";
    case LutFormat::clf: return "clf";
    case LutFormat::hald: return "hald";
    default: return "cube";
  }
}

// The format is settled first because the lattice, shaper, look and interpolation checks depend on
// it. When several options are wrong, this order decides which one is reported. Colour spaces come
// last, so the image library is asked only once the other options have passed.
LutRequest CheckedLutRequest(const LutOptions& options) {
  LutRequest request;
  request.format = ParseFormat(options.formatText, options.outputPath);
  request.spec = ParseLattice(options, request.format);
  request.shaperAsked = ParseShaper(options.shaperText, request.format);
  // Needs the size from ParseLattice. At 65 points the fit still happens; at 66 it is dropped,
  // whatever --lattice says, though a misspelt word is still refused.
  request.fitted = ParseFitted(options.latticeText) && request.spec.size <= kLargestFittedSize;
  CheckOcioLook(options.ocioLook, request.format);
  request.threads = ParseThreadsOption(options.threadsText);
  request.color = ParseColor(options);
  // OpenColorIO (ocioconvert --lut, a FileTransform's best interpolation) and ffmpeg read a lattice tetrahedrally,
  // CLF asks for it; ImageMagick's Hald reading is trilinear.
  request.interpolation = request.format == LutFormat::hald ? LutInterpolation::trilinear : LutInterpolation::tetrahedral;
  return request;
}
