/*
 * Moves a map's settings between its parameter block and NAME=VALUE text. On the way in, the file
 * is read whole and parsed before the caller gets the lines to apply, so a syntax error surfaces
 * before the block is touched. On the way out, the block is compared with a fresh map's block, and
 * the resulting text is handed separately to the file writer. Errors in a line carry the file's
 * path and line number in both the parsing and the applying step.
 */
#include "tools/session/settings_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "sdk/param_block.h"
#include "tools/common/atomic_output_file.h"
#include "tools/session/parameter_assignment.h"
#include "tools/grade/parameter_catalog.h"
#include "tools/common/tool_error.h"

namespace {

std::string LineLabel(const std::string& path, int lineNumber) {
  return "grade file \"" + path + "\" line " + std::to_string(lineNumber);
}

// The value in the form --set takes: list items by their text when that reads back to the same index.
std::string SettingValueText(IParamBlock2& block, const ParameterInfo& parameter, TimeValue t) {
  if (parameter.kind == ParameterKind::list) {
    int index = 0;
    Interval valid = FOREVER;
    block.GetValue(parameter.id, t, index, valid);
    if (index >= 0 && static_cast<std::size_t>(index) < parameter.listItems.size()) {
      const std::string& item = parameter.listItems[static_cast<std::size_t>(index)];
      try {
        if (item.find('#') == std::string::npos && ParseParameterValue(parameter, item).intValue == index) return item;
      } catch (const ToolError&) {
        // An item text that does not read back (an empty or ambiguous one) is written as its index.
      }
    }
    return std::to_string(index);
  }
  return CurrentValueText(block, parameter, t);
}

bool IsValueKind(ParameterKind kind) {
  return kind == ParameterKind::floatNumber || kind == ParameterKind::integer || kind == ParameterKind::list ||
         kind == ParameterKind::boolean || kind == ParameterKind::color;
}

}  // namespace

std::vector<SettingsLine> ReadSettingsFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InputMissing("cannot read grade file \"" + path + "\": no such readable file", "check the path");
  std::string text;
  char block[4096];
  // The last, short read sets the fail state but still delivers bytes, hence the gcount test: 5000
  // bytes arrive as 4096, then 904, then 0, which ends the loop.
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    text.append(block, static_cast<std::size_t>(in.gcount()));
    // Checked per block, so an oversized file is refused without being loaded whole.
    if (text.size() > kMaxSettingsTextBytes) {
      throw InputDamaged("grade file \"" + path + "\" is larger than " + std::to_string(kMaxSettingsTextBytes >> 20) + " MB",
                    "give a text file of NAME=VALUE lines (huewright params --write-settings writes one)");
    }
  }
  if (in.bad()) throw InputDamaged("cannot read grade file \"" + path + "\"", "check the file");
  SettingsText parsed = ParseSettingsText(text);
  if (parsed.errorLine != 0) throw UsageError(LineLabel(path, parsed.errorLine) + ": " + parsed.problem, parsed.fix);
  // A member of a local is not moved implicitly on return; without std::move the lines would be
  // copied.
  return std::move(parsed.lines);
}

void ApplySettingsLines(IParamBlock2& block, const ParameterCatalog& catalog, const std::string& path,
                        const std::vector<SettingsLine>& lines, TimeValue t, PanelSession* panel) {
  // Lines take effect one by one: if the third fails, the first two stay applied.
  for (const SettingsLine& line : lines) {
    try {
      ApplyAssignment(block, catalog, ParameterAssignment{line.name, line.value}, t, panel);
    } catch (const ToolError& error) {
      // The fix text is empty because what() already has it joined on; the original exit status is
      // kept.
      throw ToolError(error.Status(), LineLabel(path, line.lineNumber) + ": " + error.what(), "");
    }
  }
}

std::string NonDefaultSettingsText(IParamBlock2& block, IParamBlock2& fresh, const ParameterCatalog& catalog,
                                   TimeValue t) {
  std::string text = std::string(kGradeTextStart) + ": the settings that differ from a new map's, at time " + std::to_string(t) +
                     "; use it with --settings FILE\n";
  for (const ParameterInfo& parameter : catalog.All()) {
    if (!IsValueKind(parameter.kind)) continue;
    // Compares the values as text, so two values count as different exactly when their texts do.
    if (CurrentValueText(block, parameter, t) == CurrentValueText(fresh, parameter, t)) continue;
    text += parameter.internalName + "=" + SettingValueText(block, parameter, t) + "\n";
  }
  return text;
}

void WriteSettingsFile(const std::string& path, const std::string& text) {
  AtomicOutputFile file(path);
  file.Write(text);
  // Reached only if Write did not throw.
  file.Commit();
}
