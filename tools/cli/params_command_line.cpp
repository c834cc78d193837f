// huewright params: its options, help and examples.

#include <cstdio>
#include <memory>
#include <string>

#include "tools/cli/commands.h"
#include "tools/cli/option_groups.h"
#include "tools/cli/params_command.h"

// Adds the params command and returns it with its run function. The options live in a shared
// pointer because CLI11 writes to them during parsing, after this function has returned; the
// lambda's copy keeps them until the run.
Subcommand AddParamsCommand(CLI::App& app) {
  auto options = std::make_shared<ParamsOptions>();
  CLI::App* command = app.add_subcommand(
      "params", "List the map's 50 parameters: ID, internal name, display name, type, value, default, range, items.");
  AddMapSetupOptions(*command, options->setup);
  command
      ->add_option("--write-settings", options->writeSettingsPath,
                   "Write the settings that differ from the defaults as a grade file for --settings "
                   "instead of listing, e.g. --write-settings shot12.grade")
      ->type_name("FILE");
  // Has no effect together with --write-settings, which RunParams handles first.
  command->add_flag("--json", options->json,
                    "Print the parameters as one JSON document (typed values, defaults, ranges, items), e.g. --json");
  command->footer(
      "Examples:\n"
      "  huewright params\n"
      "  huewright params --scene grade.hws --time 160\n"
      "  huewright params --preset demo\n"
      "  huewright params --scene grade.hws --write-settings shot12.grade");
  return {command, [options](const ToolCommandLine& tool) {
            // The module path comes from the main app's --module, so it is known only now, after
            // parsing.
            options->setup.modulePath = tool.modulePath;
            return RunParams(*options, stdout);
          }};
}
