// huewright: renders pictures, evaluates colours and shows the settings of the Huewright map, driving the
// plug-in module exactly as the host does. Each subcommand adds its own options (the *_command_line.cpp files);
// main puts them together, parses, and turns what escapes a command into an exit status.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "tools/cli/commands.h"
#include "tools/common/atomic_output_file.h"
#include "tools/common/name_suggestions.h"
#include "tools/common/tool_error.h"
#include "tools/common/tool_version.h"

namespace {

// In the order --help lists them.
Subcommand (*const kCommands[])(CLI::App&) = {AddRenderCommand, AddEvalCommand, AddLutCommand,
                                              AddParamsCommand, AddEditCommand, AddInfoCommand};
// In the order a misspelt subcommand's message lists them; every one of kCommands, as main checks.
const char* const kSubcommandNames[] = {"render", "eval", "lut", "params", "info", "edit"};

// The empty filter makes CLI11 return every subcommand added; called without an argument, as in
// main's error handling, get_subcommands returns only those parsed.
bool IsSubcommand(CLI::App& app, const std::string& word) {
  for (const CLI::App* command : app.get_subcommands({})) {
    if (command->get_name() == word) return true;
  }
  return false;
}

// Standard output is flushed first so that text already printed comes before the error when both
// streams go to one place. Returning the status as an int lets callers report and leave in one
// statement.
int PrintError(const std::string& line, ExitStatus status) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", ErrorLine(line).c_str());
  return static_cast<int>(status);
}

// A misspelt subcommand gets a suggestion rather than CLI11's "argument was not expected".
std::string UnknownSubcommand(const std::string& word) {
  // The names come from the table rather than from the app, so the list reads in the table's
  // order: "render, eval, lut" and so on. The table is not empty and one name is asked for, which
  // front() relies on.
  const std::vector<std::string> names(std::begin(kSubcommandNames), std::end(kSubcommandNames));
  std::string all;
  for (const std::string& name : names) all += (all.empty() ? "" : ", ") + name;
  return "unknown subcommand \"" + word + "\"; did you mean " + NearestNames(word, names, 1).front() +
         "? (subcommands: " + all + ")";
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before anything else, so the handlers are in place when a command starts its output.
  InstallOutputCleanupOnSignals();

  // Outlives the parsing because --module is bound to its modulePath; the arguments are filled in
  // later, and the whole is then handed to the chosen command.
  ToolCommandLine tool;
  CLI::App app{
      "huewright: the Huewright colour-correction map outside the host. It loads the plug-in module, "
      "sets the map's parameters by internal name, renders pictures on all cores and evaluates colours.",
      "huewright"};
  // Exactly one subcommand: none or two is a parse error.
  app.require_subcommand(1);
  app.set_version_flag("--version", ToolNameAndVersion(), "Print the version and exit, e.g. huewright --version");
  app.add_option("--module", tool.modulePath,
                 "Plug-in module to load instead of huewright.dlt beside the tool (or $HUEWRIGHT_MODULE), "
                 "e.g. --module /opt/huewright/huewright.dlt")
      ->type_name("FILE");
  app.footer(
      "Examples:\n"
      "  huewright render -o chart.png                 the built-in test chart through the default map\n"
      "  huewright render --preset demo -o demo.png    the chart under our demo grade\n"
      "  huewright render --background photo.jpg --set inputGamma=0.8 -o graded.exr\n"
      "  echo '0.5 0.5 0.5 1  0.5 0.5 0.5 1  0 0 0 1' | huewright eval --set globalOperation=Screen\n"
      "  huewright lut --preset demo -o demo.cube     the demo grade as a 3D LUT\n"
      "  huewright params --scene grade.hws\n"
      "  huewright info\n"
      "  huewright edit --background photo.exr\n"
      "Each subcommand has its own --help.\n"
      "Exit status: 0 success; 2 a usage error (arguments, values); 3 an input is missing; 4 an input is damaged or "
      "unreadable; 5 an output could not be written; 1 anything else. A batch with --keep-going that skipped frames "
      "ends with the most serious of its frames' statuses (1, then 2, 5, 4, 3).");
  // Keeps the run functions, and through them the options that CLI11 writes to, alive until the
  // chosen command has finished.
  std::vector<Subcommand> commands;
  for (const auto add : kCommands) commands.push_back(add(app));
  // Equal counts, together with every listed name being found below, show that the name table and
  // the commands hold the same set. A command added to only one of them stops the tool here at
  // each start.
  if (app.get_subcommands({}).size() != std::size(kSubcommandNames)) {
    return PrintError("the subcommand names disagree with the subcommands; please report this", ExitStatus::failure);
  }
  for (const char* name : kSubcommandNames) {
    if (!IsSubcommand(app, name)) {
      return PrintError(std::string("no subcommand ") + name + "; please report this", ExitStatus::failure);
    }
  }

  // Looks at the first argument alone and before parsing, since CLI11 would otherwise word the
  // error. If an option such as --module comes first, a misspelt subcommand is left to CLI11.
  if (argc > 1 && argv[1][0] != '-' && !IsSubcommand(app, argv[1])) {
    return PrintError(UnknownSubcommand(argv[1]), ExitStatus::usage);
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 throws for help and version too, with exit code 0; app.exit prints their text.
    if (error.get_exit_code() == 0) return app.exit(error);  // --help, --version
    std::string where = "huewright";
    // Names the subcommand reached before the error, so a bad option of lut points to "huewright
    // lut --help" rather than to the general help.
    for (CLI::App* command : app.get_subcommands()) where += " " + command->get_name();
    return PrintError(std::string(error.what()) + "; see " + where + " --help", ExitStatus::usage);
  }
  // Leaves out the program's name, so the list starts with the first real argument.
  tool.arguments.assign(argv + 1, argv + argc);

  try {
    // Parsing has ensured that one command was chosen, so the loop returns from the first match.
    for (const Subcommand& command : commands) {
      if (command.command->parsed()) return command.run(tool);
    }
  } catch (const ToolError& error) {
    return PrintError(error.what(), error.Status());
  } catch (const std::bad_alloc&) {
    // std::bad_alloc is itself a std::exception, so this handler must stay ahead of the general
    // one or its advice would never be shown.
    return PrintError("out of memory; use smaller pictures or fewer threads", ExitStatus::failure);
  } catch (const std::exception& error) {
    return PrintError(std::string(error.what()) + "; please report this", ExitStatus::failure);
  }
  return static_cast<int>(ExitStatus::usage);
}
