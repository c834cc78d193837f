/*
 * Prepares the map from the given setup, then does one of three things: writes a grade file,
 * prints one JSON document, or prints a table of the parameters. The table is gathered as rows of
 * text first, because its column widths depend on the longest cell of each column.
 */
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sdk/texmap.h"
#include "tools/cli/params_command.h"
#include "tools/session/map_setup.h"
#include "tools/cli/params_json.h"
#include "tools/session/settings_file.h"
#include "tools/common/tool_error.h"

namespace {

// Each width must be at least its cell's length, or the unsigned subtraction wraps. In a column 4
// wide, "ID" gets 4 + 2 - 2 = 4 spaces.
void PrintRow(std::FILE* output, const std::vector<std::string>& cells, const std::vector<std::size_t>& widths) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    line += cells[i];
    if (i + 1 < cells.size()) line.append(widths[i] + 2 - cells[i].size(), ' ');
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  std::fprintf(output, "%s\n", line.c_str());
}

}  // namespace

int RunParams(const ParamsOptions& options, std::FILE* output) {
  PreparedMap prepared = PrepareMap(options.setup);
  IParamBlock2& block = prepared.session->Block();
  // Comes first, so --write-settings wins over --json and prints no listing.
  if (!options.writeSettingsPath.empty()) {
    WriteSettingsFile(options.writeSettingsPath, GradeSettingsText(prepared, prepared.time));
    return 0;
  }
  if (options.json) {
    const std::string text = ParametersJson(block, *prepared.catalog, prepared.time);
    // Buffered text may fail only when flushed, so both results are checked.
    if (std::fwrite(text.data(), 1, text.size(), output) != text.size() || std::fflush(output) != 0) {
      throw OutputFailed("cannot write the listing", "check where standard output goes");
    }
    return 0;
  }

  std::vector<std::vector<std::string>> rows;
  rows.push_back({"ID", "internal name", "display name", "type", "value", "default", "range"});
  for (const ParameterInfo& parameter : prepared.catalog->All()) {
    rows.push_back({std::to_string(parameter.id), parameter.internalName, parameter.displayName,
                    std::string(KindName(parameter.kind)) + (parameter.animatable ? "*" : ""),
                    CurrentValueText(block, parameter, prepared.time), DefaultValueText(parameter),
                    RangeText(parameter)});
  }
  std::vector<std::size_t> widths(rows.front().size(), 0);
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  const auto& parameters = prepared.catalog->All();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    PrintRow(output, rows[r], widths);
    // Row 0 is the heading, so row r shows parameter r - 1.
    if (r > 0 && !parameters[r - 1].listItems.empty()) {
      std::fprintf(output, "    items: %s\n", ListItemsText(parameters[r - 1]).c_str());
    }
  }
  std::fprintf(output, "(%zu parameters in block order; * animatable; values at time %d)\n", parameters.size(),
               prepared.time);
  return 0;
}
