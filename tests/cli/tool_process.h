#pragma once
// Runs the built huewright tool as a subprocess with the given arguments and standard input, and collects its
// exit status, standard output and standard error.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/cli/scratch_folder.h"

struct ToolRun {
  int exitStatus = -1;
  std::string out;
  std::string err;
};

// fileSizeLimit > 0: no file the tool writes may grow beyond that many bytes (as on a full disk, writes fail).
inline ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& input = "",
                       long long fileSizeLimit = 0) {
  ScratchFolder folder;
  const std::string inPath = folder.Path("stdin"), outPath = folder.Path("stdout"), errPath = folder.Path("stderr");
  WriteTextFile(inPath, input);
  std::vector<std::string> argv = {HUEWRIGHT_TOOL_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    const int in = open(inPath.c_str(), O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (fileSizeLimit > 0) {
      const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  ToolRun run;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child) {
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  run.out = ReadTextFile(outPath);
  run.err = ReadTextFile(errPath);
  return run;
}
