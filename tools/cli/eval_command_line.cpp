// huewright eval: its options, help and examples.

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tools/cli/commands.h"
#include "tools/cli/eval_command.h"
#include "tools/cli/option_groups.h"

// Registers the eval subcommand and returns it with a callback that runs RunEval on standard input
// and output. Parsing only stores what was given; RunEval interprets the thread count and colours
// and rejects options that do not fit together.
Subcommand AddEvalCommand(CLI::App& app) {
  // Shared with the callback because CLI11 writes through references to these fields after this
  // function has returned.
  auto options = std::make_shared<EvalOptions>();
  CLI::App* command = app.add_subcommand(
      "eval",
      "Evaluate the map for colours read from standard input: one sample a line, 12 numbers (background r g b a, "
      "foreground r g b a, foreground B r g b a; nan, inf and -inf accepted; blank and # lines skipped). Prints "
      "r g b a of the map's colour a line, as printf %.9g prints them. An input whose map1Enabled, map2Enabled or "
      "map3Enabled is 0 is its constant colour color1, color2 or color3 with alpha 1 instead. A malformed line stops "
      "with an error naming it (exit status 4) after the results of the lines before it.");
  AddMapSetupOptions(*command, options->setup);
  AddThreadsOption(*command, options->threadsText, "Threads to evaluate on (default: all cores), e.g. --threads 1");
  command->add_flag("--rgb", options->rgb,
                    "A line is the background colour alone, r g b or r g b a (alpha 1 when left out); the "
                    "foregrounds are --foreground and --foreground-b, e.g. --rgb");
  // The colour stays one string here, commas included, and ParseEvalColorOption splits it later.
  // RunEval takes an empty string as not given and uses 0,0,0,1; a non-empty one without --rgb is
  // a usage error there, so the order of the options on the line does not matter.
  command
      ->add_option("--foreground", options->foregroundText,
                   "With --rgb: the foreground colour of every line, r,g,b or r,g,b,a (default 0,0,0,1), "
                   "e.g. --foreground 1,0.5,0")
      ->type_name("R,G,B[,A]");
  command
      ->add_option("--foreground-b", options->foregroundBText,
                   "With --rgb: the foreground B colour of every line (default 0,0,0,1), e.g. --foreground-b 0,0,1,0.5")
      ->type_name("R,G,B[,A]");
  command->footer(
      "Examples:\n"
      "  echo '0.5 0.5 0.5 1  0.5 0.5 0.5 1  0 0 0 1' | huewright eval --set globalOperation=Screen\n"
      "  echo '0.5 0.5 0.5' | huewright eval --rgb --foreground 0.5,0.5,0.5 --set globalOperation=Screen\n"
      "  huewright eval --scene grade.hws < samples.txt > colours.txt");
  // Input is passed as a raw descriptor, which RunEval inspects with fstat and reads through its
  // own LineReader, while output goes through the buffered stdout stream that RunEval flushes
  // itself.
  return {command, [options](const ToolCommandLine& tool) {
            options->setup.modulePath = tool.modulePath;
            return RunEval(*options, STDIN_FILENO, stdout);
          }};
}
