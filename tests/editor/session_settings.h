#pragma once
// An editing session's settings for the editor's tests: the given folder, a small preview so each render is quick,
// and the built tool for what the session runs through it (LUT export).

#include <filesystem>

#include "tools/editor/editor_session.h"

inline EditorSettings SettingsIn(const std::filesystem::path& folder, int previewSide = 32) {
  EditorSettings settings;
  settings.folder = folder;
  settings.previewWidth = settings.previewHeight = previewSide;
  settings.toolPath = HUEWRIGHT_TOOL_PATH;
  return settings;
}
