#pragma once
// Grade files on disk: read and applied through the block like --set (--settings FILE), and written from the
// map's non-default settings (huewright params --write-settings FILE).

#include <string>
#include <vector>

#include "sdk/max_types.h"
#include "tools/grade/settings_text.h"

class IParamBlock2;
class ParameterCatalog;
class PanelSession;

// Throws ToolError: failure when the file cannot be read, usage for a bad line (naming the file and line).
std::vector<SettingsLine> ReadSettingsFile(const std::string& path);

// Each line at t as --set makes it (through `panel` when given); a bad name or value throws ToolError (usage)
// naming the file and line.
void ApplySettingsLines(IParamBlock2& block, const ParameterCatalog& catalog, const std::string& path,
                        const std::vector<SettingsLine>& lines, TimeValue t, PanelSession* panel = nullptr);

// Every value parameter whose value at t differs from its value in `fresh` (a new map's block, with the starting
// colours the map gives itself), one NAME=VALUE line each in block order, after a comment line; lists by item
// text, floats in the shortest text that reads back exactly.
std::string NonDefaultSettingsText(IParamBlock2& block, IParamBlock2& fresh, const ParameterCatalog& catalog,
                                   TimeValue t);

// Written whole or not at all; throws ToolError (failure).
void WriteSettingsFile(const std::string& path, const std::string& text);
