#pragma once
// The options several subcommands take, each group declared once so its names, value names and checks agree
// wherever it appears. Where an option means something particular to a command, the command gives its help.

#include <CLI/CLI.hpp>
#include <string>

#include "tools/session/map_setup.h"

// --scene, --preset, --settings, --set and --time.
void AddMapSetupOptions(CLI::App& command, MapSetupOptions& setup);

// --foreground and --foreground-b, the image files of inputs 2 and 3.
void AddForegroundOptions(CLI::App& command, std::string& foregroundPath, std::string& foregroundBPath);

struct ColorSpaceHelp {
  std::string in, out;
  std::string valueName = "NAME";
};
// --colorspace-in and --colorspace-out.
void AddColorSpaceOptions(CLI::App& command, std::string& spaceIn, std::string& spaceOut, const ColorSpaceHelp& help);

inline const std::string kColorConfigHelp =
    "OpenColorIO config for the colour spaces (default: $OCIO, else OpenImageIO's built-in one), e.g. --colorconfig "
    "studio/config.ocio";
// --colorconfig.
void AddColorConfigOption(CLI::App& command, std::string& path, const std::string& help = kColorConfigHelp);

// --threads; empty text is every core.
void AddThreadsOption(CLI::App& command, std::string& text,
                      const std::string& help = "Threads to shade on (default: all cores), e.g. --threads 4");

// -o,--output, required: the file a command writes whole or not at all.
void AddOutputOption(CLI::App& command, std::string& path, const std::string& help);

// --quiet and --json: how a command tells what it did when it ends.
void AddReportOptions(CLI::App& command, bool& quiet, bool& json, const std::string& quietHelp,
                      const std::string& jsonHelp);
