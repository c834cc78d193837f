#pragma once
// The subcommands as main sees them: each adds itself and its options to the tool's command line, and hands back
// what runs it once the line is parsed. Each lives in its *_command_line.cpp beside the others.

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

// What the tool's own options and the whole command line give every subcommand.
struct ToolCommandLine {
  std::string modulePath;              // --module, given before the subcommand
  std::vector<std::string> arguments;  // everything after the tool's name
};

struct Subcommand {
  CLI::App* command = nullptr;
  // Returns the exit status or throws ToolError.
  std::function<int(const ToolCommandLine& tool)> run;
};

Subcommand AddRenderCommand(CLI::App& app);
Subcommand AddEvalCommand(CLI::App& app);
Subcommand AddLutCommand(CLI::App& app);
Subcommand AddParamsCommand(CLI::App& app);
Subcommand AddEditCommand(CLI::App& app);
Subcommand AddInfoCommand(CLI::App& app);
