// Grade files (--settings): the text parsed as the reader parses it, then applied to a fresh map through its open
// panel as the tool applies it. A refused file names one line and says what is wrong in one line; a grade the
// tool writes from the map (params --write-settings) reads back, and applied to another fresh map gives the
// same grade again. Only a tint's colour may come back otherwise: typing the tint's numbers after its colour
// re-derives the colour from them, which moves a picked colour by a rounding step and replaces one that a script
// wrote without its numbers; the numbers, which the grade uses, come back exact.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/param_block.h"
#include "sdk/texmap.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/session/panel_session.h"
#include "tools/grade/parameter_catalog.h"
#include "tools/session/plugin_session.h"
#include "tools/session/settings_file.h"
#include "tools/grade/settings_text.h"
#include "tools/common/tool_error.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Session();  // loaded before fuzzing starts, so the module's coverage counts from the first input
  return 0;
}

namespace {

bool OneLine(std::string_view text) { return !text.empty() && text.find_first_of("\r\n") == std::string_view::npos; }

struct MapDeleter {
  void operator()(Texmap* map) const { map->DeleteThis(); }
};
using MapPointer = std::unique_ptr<Texmap, MapDeleter>;

MapPointer FreshMap() {
  MapPointer map(fuzz::Session().CreateMap());
  fuzz::Check(map != nullptr, "the module made no map");
  return map;
}

// Applies the lines as --settings does; false when the tool refuses one of them.
bool Apply(Texmap& map, const ParameterCatalog& catalog, const std::vector<SettingsLine>& lines) {
  PanelSession panel(map, 0);
  try {
    ApplySettingsLines(*map.GetParamBlock(0), catalog, "grade", lines, 0, &panel);
    return true;
  } catch (const ToolError& error) {
    fuzz::Check(error.Status() == ExitStatus::usage, "a bad grade line is not a usage error");
    if (!OneLine(error.what())) fuzz::Fail(std::string("a bad grade line's message is not one line: ") + error.what());
    return false;
  }
}

bool IsTintColor(std::string_view name) {
  return name == "masterTint" || name == "lowTint" || name == "midTint" || name == "highlightTint";
}

// The grade's lines without the tints' colours: the grade does not use them, and a colour re-derived from its tint's
// numbers may come back as the default colour, so its line can vanish as well as change.
std::vector<SettingsLine> GradeLines(const SettingsText& text) {
  std::vector<SettingsLine> lines;
  for (const SettingsLine& line : text.lines) {
    if (!IsTintColor(line.name)) lines.push_back(line);
  }
  return lines;
}

bool SameGrade(const SettingsText& a, const SettingsText& b) {
  const std::vector<SettingsLine> x = GradeLines(a);
  const std::vector<SettingsLine> y = GradeLines(b);
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i].name != y[i].name || x[i].value != y[i].value) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PluginSession& session = fuzz::Session();
  static const ParameterCatalog catalog(session.BlockDesc(), session.ModuleInstance());
  const long liveBefore = HostHeapLiveObjects();

  const SettingsText parsed = ParseSettingsText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (parsed.errorLine != 0) {
    fuzz::Check(parsed.lines.empty() && parsed.errorLine > 0, "a refused grade keeps lines or names no line");
    if (!OneLine(parsed.problem) || !OneLine(parsed.fix)) {
      fuzz::Fail("a grade's refusal is not one line: " + parsed.problem);
    }
    return 0;
  }
  {
    const MapPointer graded = FreshMap();
    const MapPointer fresh = FreshMap();
    if (Apply(*graded, catalog, parsed.lines)) {
      const std::string written =
          NonDefaultSettingsText(*graded->GetParamBlock(0), *fresh->GetParamBlock(0), catalog, 0);
      const SettingsText reread = ParseSettingsText(written);
      if (reread.errorLine != 0) fuzz::Fail("a written grade does not read back: " + reread.problem + "\n" + written);
      const MapPointer again = FreshMap();
      if (!Apply(*again, catalog, reread.lines)) fuzz::Fail("a written grade is refused:\n" + written);
      const std::string rewritten =
          NonDefaultSettingsText(*again->GetParamBlock(0), *fresh->GetParamBlock(0), catalog, 0);
      if (!SameGrade(reread, ParseSettingsText(rewritten))) {
        fuzz::Fail("a written grade gives another grade:\n" + written + "---\n" + rewritten);
      }
    }
  }
  fuzz::Check(HostHeapLiveObjects() == liveBefore, "the maps left host objects behind");
  return 0;
}
