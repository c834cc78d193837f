/*
 * Adds to a subcommand the options it shares with others, one function for each group, and binds
 * them to variables the caller owns. CLI11 keeps references to those variables and fills them when
 * main parses, so they must stay in place until then. Values are taken as text or plain flags;
 * reading numbers, names and files is left to the commands.
 */
#include "tools/cli/option_groups.h"

void AddMapSetupOptions(CLI::App& command, MapSetupOptions& setup) {
  command
      .add_option("--scene", setup.scenePath,
                  "Start from a scene saved with render --save-scene, e.g. --scene grade.hws")
      ->type_name("FILE");
  // One value is expected for each --preset, and TakeAll gathers repeats in the order given. Under
  // CLI11's default policy a second one would be refused. --settings and --set work alike.
  command
      .add_option("--preset", setup.presets,
                  "Start from a grade of ours before --settings and --set, e.g. --preset demo")
      ->type_name("NAME")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command
      .add_option("--settings", setup.settingsPaths,
                  "Apply a grade file of NAME=VALUE lines, as for --set (# comments, blank lines; repeatable; "
                  "--set is applied after it), e.g. --settings shot12.grade")
      ->type_name("FILE")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  // No delimiter is set, so "color1=1,0.5,0" stays one entry.
  command
      .add_option("--set", setup.sets,
                  "Set a parameter by internal name (repeatable; huewright params lists them): a number, a list "
                  "index or item text, 0/1/true/false, or r,g,b, e.g. --set blend=0.5 --set globalOperation=Multiply "
                  "--set color1=1,0.5,0")
      ->type_name("NAME=VALUE")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  // At 4800 ticks a second, 160 is a thirtieth of a second.
  command.add_option("--time", setup.timeText, "Host time in ticks (4800 a second), e.g. --time 160")->type_name("T");
}

void AddForegroundOptions(CLI::App& command, std::string& foregroundPath, std::string& foregroundBPath) {
  command.add_option("--foreground", foregroundPath, "Foreground image (input 2), e.g. --foreground overlay.exr")
      ->type_name("IMG");
  command.add_option("--foreground-b", foregroundBPath, "Foreground B image (input 3), e.g. --foreground-b mask.tif")
      ->type_name("IMG");
}

// Both options show the same value name, NAME unless the caller's help sets another.
void AddColorSpaceOptions(CLI::App& command, std::string& spaceIn, std::string& spaceOut,
                           const ColorSpaceHelp& help) {
  command.add_option("--colorspace-in", spaceIn, help.in)->type_name(help.valueName);
  command.add_option("--colorspace-out", spaceOut, help.out)->type_name(help.valueName);
}

void AddColorConfigOption(CLI::App& command, std::string& path, const std::string& help) {
  command.add_option("--colorconfig", path, help)->type_name("FILE");
}

void AddThreadsOption(CLI::App& command, std::string& text, const std::string& help) {
  command.add_option("--threads", text, help)->type_name("N");
}

// Without -o the parse itself fails, so the command never runs.
void AddOutputOption(CLI::App& command, std::string& path, const std::string& help) {
  command.add_option("-o,--output", path, help)->type_name("OUT")->required();
}

// The flags are independent here: both may be given at once.
void AddReportOptions(CLI::App& command, bool& quiet, bool& json, const std::string& quietHelp,
                      const std::string& jsonHelp) {
  command.add_flag("--quiet", quiet, quietHelp);
  command.add_flag("--json", json, jsonHelp);
}
