/*
 * Looks up colour-space names in one OpenColorIO config and turns a pair of names, or a display
 * and view, into a processor for float RGBA pixels. The constructor loads the config once, and the
 * later queries read it. Conversion and DisplayConversion return a ColorConversion that holds the
 * processor, or an empty one when the pixels would not change; its Apply then runs over the pixels
 * in parallel parts. Names match regardless of case, and aliases and roles count as names too.
 */
#include "tools/images/color_spaces.h"

#include <algorithm>
#include <cstdlib>

#include "tools/common/name_suggestions.h"
#include "tools/common/shading_pool.h"
#include "tools/common/tool_error.h"
#include "tools/common/value_text.h"

namespace {

// Below this many pixels a second thread costs more than it saves.
constexpr std::size_t kPixelsPerThread = 1 << 16;

}  // namespace

void ColorConversion::Apply(float* rgba, std::size_t pixels, int threads) const {
  if (processor_ == nullptr || pixels == 0) return;
  constexpr OIIO::stride_t channel = sizeof(float), pixel = 4 * sizeof(float);
  constexpr std::size_t kMaxRun = std::size_t{1} << 30;  // a run's length must fit an int
  // Runs of pixels as rows of packed RGBA, as OpenImageIO's own conversions hand them over (the colour config's
  // processors pass alpha through).
  const auto convert = [&](std::size_t first, std::size_t count) {
    for (std::size_t done = 0; done < count; done += kMaxRun) {
      const std::size_t run = std::min(kMaxRun, count - done);
      // A run goes in as a picture one row high and `run` pixels wide, so the row stride is simply
      // the length of the run in bytes.
      processor_->apply(rgba + (first + done) * 4, static_cast<int>(run), 1, 4, channel, pixel,
                        static_cast<OIIO::stride_t>(run) * pixel);
    }
  };
  // One part for each full 65536 pixels, at least one and at most `threads`. With 200000 pixels
  // and 8 threads that is 3 parts of 66667 pixels, the last holding 66666.
  const std::size_t parts =
      std::clamp<std::size_t>(pixels / kPixelsPerThread, 1, static_cast<std::size_t>(std::max(threads, 1)));
  const std::size_t partSize = (pixels + parts - 1) / parts;
  // Counted again from the rounded-up size, so that each part starts below `pixels` and the
  // subtraction in the last part cannot wrap around.
  const int count = static_cast<int>((pixels + partSize - 1) / partSize);
  ShadingPool::Shared().Run(count, [&](int part) {
    const std::size_t first = static_cast<std::size_t>(part) * partSize;
    convert(first, std::min(partSize, pixels - first));
  });
}

// The path argument wins over $OCIO, and an empty $OCIO counts as unset. The description in
// source_ follows the same order, so messages name the config that was asked for.
ColorSpaces::ColorSpaces(const std::string& configPath) {
  const char* environment = std::getenv("OCIO");
  source_ = !configPath.empty() ? "colour config \"" + configPath + "\""
            : (environment != nullptr && *environment) ? "colour config \"" + std::string(environment) + "\" ($OCIO)"
                                                       : "built-in colour config of OpenImageIO";
  const bool fileNamed = !configPath.empty() || (environment != nullptr && *environment);
  config_ = std::make_unique<OIIO::ColorConfig>(configPath);
  // Without a file OpenImageIO notes that none was given, then serves its built-in spaces.
  const std::string problem = config_->geterror();
  // A reported problem is fatal only when a file was named. A config without a single colour space
  // is fatal either way, since no name could be looked up in it.
  if ((fileNamed && !problem.empty()) || config_->getNumColorSpaces() == 0) {
    throw InputDamaged("cannot read the " + source_ + (problem.empty() ? "" : " (" + problem + ")"),
                  "give an OpenColorIO config file with --colorconfig, e.g. --colorconfig studio/config.ocio");
  }
}

ColorSpaces::~ColorSpaces() = default;

std::vector<std::string> ColorSpaces::Listing() const {
  std::vector<std::string> lines;
  for (const std::string& name : config_->getColorSpaceNames()) {
    std::string line = name;
    const std::vector<std::string> aliases = config_->getAliases(name);
    for (std::size_t i = 0; i < aliases.size(); ++i) line += (i == 0 ? " (" : ", ") + aliases[i];
    if (!aliases.empty()) line += ")";
    lines.push_back(line);
  }
  return lines;
}

// Tries names and aliases first and roles last, the same order as CanonicalName, so the two agree
// on what a name refers to. An empty name is never known.
bool ColorSpaces::Knows(const std::string& name) const {
  if (name.empty()) return false;
  for (const std::string& known : config_->getColorSpaceNames()) {
    if (ToLower(known) == ToLower(name)) return true;
    for (const std::string& alias : config_->getAliases(known)) {
      if (ToLower(alias) == ToLower(name)) return true;
    }
  }
  return config_->getColorSpaceNameByRole(name) != nullptr;
}

std::string ColorSpaces::CanonicalName(const std::string& name) const {
  for (const std::string& known : config_->getColorSpaceNames()) {
    if (ToLower(known) == ToLower(name)) return known;
    for (const std::string& alias : config_->getAliases(known)) {
      if (ToLower(alias) == ToLower(name)) return known;
    }
  }
  // Roles come after the spaces, so a space or alias spelled like a role takes precedence over it.
  if (const char* byRole = config_->getColorSpaceNameByRole(name)) return byRole;
  // An unknown name comes back unchanged, so the result alone does not show that the config has
  // such a space; Knows answers that.
  return name;
}

void ColorSpaces::CheckName(const std::string& name, const std::string& option) const {
  if (Knows(name)) return;
  // The candidates for the suggestion are names and aliases. Roles pass the check above but are
  // not suggested.
  std::vector<std::string> names = config_->getColorSpaceNames();
  for (const std::string& known : config_->getColorSpaceNames()) {
    for (const std::string& alias : config_->getAliases(known)) names.push_back(alias);
  }
  throw UsageError(option + " \"" + name + "\" is not a colour space of the " + source_,
                   "did you mean " + JoinAlternatives(NearestNames(name, names)) +
                       "? (huewright info --colorspaces lists them)");
}

ColorConversion ColorSpaces::Conversion(const std::string& from, const std::string& to,
                                          const std::string& what) const {
  ColorConversion conversion;
  // Compared before any check that the config knows the names, so files in a space it lacks still
  // pass when no conversion is asked for. Two spellings of one space, such as a name and its
  // alias, also end here.
  if (CanonicalName(from) == CanonicalName(to)) return conversion;
  // Only `from` is checked here, because it comes from the picture and needs its own advice; a bad
  // `to` is left to the processor's creation below.
  if (from.empty() || !Knows(from)) {
    throw Failure(what + " " + (from.empty() ? "states no colour space" : "is in \"" + from + "\", which the " + source_ + " does not know"),
                  "tag the file with its colour space (oiiotool --iscolorspace NAME), or give --colorconfig");
  }
  conversion.processor_ = config_->createColorProcessor(from, to);
  if (conversion.processor_ == nullptr) {
    throw Failure("the " + source_ + " cannot convert " + what + " from \"" + from + "\" to \"" + to + "\"",
                  "choose other colour spaces (huewright info --colorspaces lists them)");
  }
  // Dropping a processor that changes nothing makes IsIdentity true and lets Apply return at once.
  if (conversion.processor_->isNoOp()) conversion.processor_.reset();
  return conversion;
}

std::vector<ColorSpaces::Display> ColorSpaces::Displays() const {
  std::vector<Display> displays;
  const char* defaultName = config_->getDefaultDisplayName();
  for (const std::string& name : config_->getDisplayNames()) {
    Display display{name, config_->getViewNames(name)};
    // The config's default view first, so a display's first view is the one it suggests.
    if (const char* defaultView = config_->getDefaultViewName(name)) {
      const auto at = std::find(display.views.begin(), display.views.end(), std::string(defaultView));
      // Moves the default view to the front and keeps the others in order: A, B, C with default C
      // becomes C, A, B.
      if (at != display.views.end()) std::rotate(display.views.begin(), at, at + 1);
    }
    // Displays without views are left out, so a caller may take the first view of any display
    // returned.
    if (display.views.empty()) continue;
    const bool first = defaultName != nullptr && name == defaultName;
    // The default display goes to the front whenever it turns up; the rest keep the config's
    // order.
    displays.insert(first ? displays.begin() : displays.end(), std::move(display));
  }
  return displays;
}

bool ColorSpaces::IsSceneLinear(const std::string& name) const {
  if (name.empty()) return false;
  const std::string canonical = CanonicalName(name);
  // Both sides are the config's own spelling by now, so an exact comparison is enough.
  for (const char* role : {"scene_linear", "linear"}) {
    if (const char* space = config_->getColorSpaceNameByRole(role); space != nullptr && canonical == space) return true;
  }
  // Fallback for a config that assigns neither role to this space: a few usual spellings are
  // accepted by name alone.
  const std::string lower = ToLower(canonical);
  return lower == "linear" || lower == "scene_linear" || lower == "lin_srgb" || lower == "lin_rec709";
}

ColorConversion ColorSpaces::DisplayConversion(const std::string& from, const std::string& display,
                                                 const std::string& view) const {
  ColorConversion conversion;
  if (!Knows(from)) {
    throw Failure("the picture is in \"" + from + "\", which the " + source_ + " does not know",
                  "choose \"as stored\" in the viewer, or give edit a --colorconfig that knows the space");
  }
  // The canonical name is passed on, so an alias or role in `from` is already resolved to its
  // space.
  conversion.processor_ = config_->createDisplayTransform(display, view, CanonicalName(from));
  if (conversion.processor_ == nullptr) {
    throw Failure("the " + source_ + " cannot show \"" + from + "\" through display \"" + display + "\", view \"" +
                      view + "\"",
                  "choose another display or view");
  }
  if (conversion.processor_->isNoOp()) conversion.processor_.reset();
  return conversion;
}
