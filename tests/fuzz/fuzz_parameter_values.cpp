// The value texts of --set: each input line is split and written into a fresh map as the tool writes it (as the
// user's edit in the map's open panel, or through the block for what the panel does not show), then the map is
// shaded with awkward colours. Numbers that parse print and parse back to the same value, and what the parameter
// listing shows for a value is accepted by --set again.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "sdk/param_block.h"
#include "sdk/stand_in_texmaps.h"
#include "sdk/texmap.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/session/parameter_assignment.h"
#include "tools/session/panel_session.h"
#include "tools/grade/parameter_catalog.h"
#include "tools/session/plugin_session.h"
#include "tools/common/tool_error.h"
#include "tools/common/value_text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Session();  // loaded before fuzzing starts, so the module's coverage counts from the first input
  return 0;
}

namespace {

constexpr int kStripWidth = 16;
constexpr std::size_t kMaxLines = 16;

bool SameFloat(float a, float b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }

void CheckNumbersReadBack(std::string_view text) {
  if (const auto value = ParseFloat(text)) {
    const auto printed = ParseFloat(FormatFloat9g(*value));
    fuzz::Check(printed && SameFloat(*printed, *value), "a float printed with 9 digits reads back differently");
    const auto shortest = ParseFloat(FormatFloatShort(*value));
    fuzz::Check(shortest && SameFloat(*shortest, *value), "a float printed shortest reads back differently");
  }
  if (const auto value = ParseInt(text)) {
    fuzz::Check(ParseInt(std::to_string(*value)) == value, "a whole number reads back differently");
  }
}

void CheckToolError(const ToolError& error) {
  const std::string message = error.what();
  fuzz::Check(error.Status() == ExitStatus::usage, "a bad --set is not a usage error");
  fuzz::Check(message.find("; ") != std::string::npos, "a bad --set does not say how to fix it");
  if (message.find_first_of("\r\n") != std::string::npos) fuzz::Fail("a --set refusal is not one line: " + message);
}

// The listing's text for the parameter's value now, as --set would take it back.
void CheckListingIsAccepted(IParamBlock2& block, const ParameterInfo& parameter) {
  if (parameter.kind == ParameterKind::map || parameter.kind == ParameterKind::reference ||
      parameter.kind == ParameterKind::other) {
    return;
  }
  std::string shown = CurrentValueText(block, parameter, 0);
  // A list shows "index (item)"; the index alone is what --set takes.
  if (parameter.kind == ParameterKind::list) shown = shown.substr(0, shown.find(' '));
  try {
    ParseParameterValue(parameter, shown);
  } catch (const ToolError& error) {
    fuzz::Fail("--set refuses what the listing shows for " + parameter.internalName + ": " + error.what());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PluginSession& session = fuzz::Session();
  static const ParameterCatalog catalog(session.BlockDesc(), session.ModuleInstance());
  const long liveBefore = HostHeapLiveObjects();

  Texmap* map = session.CreateMap();
  fuzz::Check(map != nullptr, "the module made no map");
  for (int slot = 0; slot < 3; ++slot) {
    auto* image = new ImageTexmap;
    image->SetImage(kStripWidth, 1, fuzz::AwkwardColors(kStripWidth, slot));
    map->SetSubTexmap(slot, image);
  }
  IParamBlock2& block = *map->GetParamBlock(0);

  auto panel = std::make_unique<PanelSession>(*map, 0);
  std::string_view input(reinterpret_cast<const char*>(data), size);
  for (std::size_t lines = 0; !input.empty() && lines < kMaxLines; ++lines) {
    const std::size_t end = input.find('\n');
    // A command-line argument ends at its first NUL.
    std::string line(input.substr(0, end));
    line.resize(std::strlen(line.c_str()));
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    try {
      const ParameterAssignment assignment = SplitAssignment(line);
      CheckNumbersReadBack(assignment.value);
      ApplyAssignment(block, catalog, assignment, 0, panel.get());
    } catch (const ToolError& error) {
      CheckToolError(error);
    }
  }
  panel.reset();
  // The accessor may have moved other parameters along with the ones written.
  for (const ParameterInfo& parameter : catalog.All()) CheckListingIsAccepted(block, parameter);
  fuzz::ShadeStrip(*map, kStripWidth, 0);
  map->DeleteThis();
  fuzz::Check(HostHeapLiveObjects() == liveBefore, "a map and its sub-maps left host objects behind");
  return 0;
}
