// huewright info: its options, help and examples.

#include <cstdio>
#include <memory>
#include <string>

#include "tools/cli/commands.h"
#include "tools/cli/info_command.h"
#include "tools/cli/option_groups.h"

Subcommand AddInfoCommand(CLI::App& app) {
  // The parser keeps references to these fields and fills them after this function has returned.
  // The callback's copy of the pointer keeps them alive until the command runs.
  auto options = std::make_shared<InfoOptions>();
  CLI::App* command = app.add_subcommand(
      "info",
      "Show what the host learns from the module: description, class name, category, internal name, class ID, "
      "super class ID and library version.");
  command->add_flag("--colorspaces", options->colorSpaces,
                    "List the colour spaces (and their aliases) that --colorspace-in and --colorspace-out take, "
                    "from the colour config, e.g. huewright info --colorspaces");
  AddColorConfigOption(*command, options->colorConfigPath,
                        "OpenColorIO config to list (default: $OCIO, else OpenImageIO's built-in one), e.g. "
                        "--colorconfig studio/config.ocio");
  // A positional argument, given without a flag. If --colorspaces is given as well, the picture
  // wins, since RunInfoPictures looks at the path first.
  command
      ->add_option("file", options->picturePath,
                   "A picture to describe instead: its format, size, channels, colour space and chromaticities, "
                   "the program that wrote it and the grade a huewright render recorded in it, e.g. "
                   "huewright info out.exr")
      ->type_name("FILE");
  // Applies to all three descriptions: the module, a picture and the colour spaces.
  command->add_flag("--json", options->json,
                    "Print one JSON document instead of the lines, e.g. huewright info --json");
  command->footer("Examples:\n  huewright info\n  huewright info --colorspaces\n  huewright info shot.1001.exr");
  // The module path belongs to the tool's command line, not to this command's options, so it is
  // copied in only when the command runs.
  return {command, [options](const ToolCommandLine& tool) {
            options->modulePath = tool.modulePath;
            return RunInfo(*options, stdout);
          }};
}
