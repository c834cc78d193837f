#pragma once
// The steps every subcommand shares: load the module, create or load the map, apply presets, grade files and --set.

#include <memory>
#include <string>
#include <vector>

#include "tools/grade/parameter_catalog.h"
#include "tools/session/plugin_session.h"

struct MapSetupOptions {
  std::string modulePath;              // empty: PluginSession::DefaultModulePath()
  std::string scenePath;               // --scene
  std::vector<std::string> presets;    // --preset, applied before --settings
  std::vector<std::string> settingsPaths;  // --settings FILE, grade files applied before --set
  std::vector<std::string> sets;       // --set NAME=VALUE
  std::string timeText = "0";          // --time, host ticks
};

struct PreparedMap {
  std::unique_ptr<PluginSession> session;
  std::unique_ptr<ParameterCatalog> catalog;
  TimeValue time = 0;
};

// Throws ToolError: usage for bad values and names, failure for the module and scene files.
PreparedMap PrepareMap(const MapSetupOptions& options);

// The map's settings that differ from a new map's at t, as `params --write-settings` writes them. Throws ToolError
// (failure) when the module cannot create a map to compare with.
std::string GradeSettingsText(PreparedMap& prepared, TimeValue t);

TimeValue ParseTimeOption(const std::string& text);
// Empty text: every core the process may use.
int ParseThreadsOption(const std::string& text);
