/*
 * Turns the shared command-line options into a session whose map is ready to use. Option texts and
 * grade files are read first, so bad input stops the run before the module is loaded. The map is
 * then created or loaded, and the edits are applied in a fixed order: presets, grade files, then
 * --set. A later edit of the same parameter replaces an earlier one.
 */
#include "tools/session/map_setup.h"

#include <memory>

#include "sdk/texmap.h"
#include "sdk/param_block.h"
#include "tools/session/panel_session.h"
#include "tools/session/parameter_assignment.h"
#include "tools/grade/presets.h"
#include "tools/session/settings_file.h"
#include "tools/common/shading_pool.h"
#include "tools/common/tool_error.h"
#include "tools/common/value_text.h"

namespace {

constexpr int kMaxThreads = 1024;

}  // namespace

TimeValue ParseTimeOption(const std::string& text) {
  const auto value = ParseInt(TrimSpaces(text));
  if (!value) {
    throw UsageError("--time \"" + text + "\" is not a whole number of ticks",
                     "give host ticks, 4800 a second, e.g. --time 160 for frame 1 at 30 fps");
  }
  return *value;
}

// The limit of kMaxThreads applies to a number the user gives, not to the core count used for
// empty text.
int ParseThreadsOption(const std::string& text) {
  if (text.empty()) return AvailableCores();
  const auto value = ParseInt(TrimSpaces(text));
  if (!value || *value < 1 || *value > kMaxThreads) {
    throw UsageError("--threads \"" + text + "\" is not a thread count",
                     "give a whole number from 1 to " + std::to_string(kMaxThreads) + ", e.g. --threads 4");
  }
  return *value;
}

PreparedMap PrepareMap(const MapSetupOptions& options) {
  PreparedMap prepared;
  prepared.time = ParseTimeOption(options.timeText);
  // The results of these two loops are dropped: the calls are made early for the errors they
  // throw, and the work is repeated when the edits are applied.
  for (const std::string& name : options.presets) FindGradePreset(name);
  for (const std::string& text : options.sets) SplitAssignment(text);
  std::vector<std::vector<SettingsLine>> gradeFiles;
  for (const std::string& path : options.settingsPaths) gradeFiles.push_back(ReadSettingsFile(path));

  prepared.session = std::make_unique<PluginSession>(options.modulePath.empty() ? PluginSession::DefaultModulePath()
                                                                               : options.modulePath);
  // Loading replaces the session's map, so the catalog, the block reference and the panel must all
  // be taken after it.
  if (!options.scenePath.empty()) prepared.session->LoadSceneFile(options.scenePath);
  prepared.catalog =
      std::make_unique<ParameterCatalog>(prepared.session->BlockDesc(), prepared.session->ModuleInstance());
  IParamBlock2& block = prepared.session->Block();
  // Settings are made as a user makes them in the map's panel, which closes before anything shades.
  PanelSession panel(prepared.session->Map(), prepared.time);
  for (const std::string& name : options.presets) {
    ApplyAssignments(block, *prepared.catalog, FindGradePreset(name).assignments, prepared.time, &panel);
  }
  // gradeFiles[i] holds the lines of settingsPaths[i], so the two lists must keep the same order.
  for (std::size_t i = 0; i < gradeFiles.size(); ++i) {
    ApplySettingsLines(block, *prepared.catalog, options.settingsPaths[i], gradeFiles[i], prepared.time, &panel);
  }
  ApplyAssignments(block, *prepared.catalog, options.sets, prepared.time, &panel);
  return prepared;
}

// CreateMap hands over ownership, so the comparison map is deleted on return. It comes from the
// session's own class, and CreateMap has already checked that its first block exists.
std::string GradeSettingsText(PreparedMap& prepared, TimeValue t) {
  std::unique_ptr<Texmap, HostObjectDeleter> fresh(prepared.session->CreateMap());
  if (!fresh) throw Failure("the plug-in module could not create a map to compare with", "reinstall the tool");
  return NonDefaultSettingsText(prepared.session->Block(), *fresh->GetParamBlock(0), *prepared.catalog, t);
}
