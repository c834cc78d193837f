// What a script pays for each call of the tool: a colour's round trip through `huewright eval` as a co-process,
// beside `cat` on the same kind of pipe, and the start of `eval`, `params` and `info`, beside /bin/true.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, double> g_seconds;  // per round trip or per start, by benchmark name (from the reports)

pid_t Spawn(const std::vector<std::string>& arguments, int input, int output) {
  std::vector<std::string> copy = arguments;
  std::vector<char*> argv;
  for (std::string& argument : copy) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(input, 0);
    dup2(output, 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    closefrom(3);  // the pipes' other ends among them: the child's input must end when the parent closes it
    execv(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

// One line written, its answer read whole, again and again, over pipes held open for the whole run.
void RoundTrip(benchmark::State& state, const std::vector<std::string>& arguments) {
  signal(SIGPIPE, SIG_IGN);
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
    state.SkipWithError("no pipes");
    return;
  }
  const pid_t child = Spawn(arguments, toChild[0], fromChild[1]);
  close(toChild[0]);
  close(fromChild[1]);
  const std::string line = "0.5 0.25 0.125 1  0.5 0.5 0.5 1  0 0 0 1\n";
  char buffer[256];
  bool failed = false;
  for (auto _ : state) {
    if (write(toChild[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) failed = true;
    for (;;) {  // until the answer's newline
      const ssize_t got = read(fromChild[0], buffer, sizeof buffer);
      if (got <= 0) {
        failed = true;
        break;
      }
      if (buffer[got - 1] == '\n') break;
    }
    if (failed) break;
  }
  close(toChild[1]);
  close(fromChild[0]);
  waitpid(child, nullptr, 0);
  if (failed) state.SkipWithError("the co-process stopped answering");
}

void Starts(benchmark::State& state, const std::vector<std::string>& arguments) {
  const int null = open("/dev/null", O_RDWR);
  for (auto _ : state) {
    const pid_t child = Spawn(arguments, null, null);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the command failed");
      break;
    }
  }
  close(null);
}

void Register() {
  const std::string tool = HUEWRIGHT_TOOL_PATH;
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    bool roundTrip;
  } runs[] = {
      {"RoundTrip/cat", {"/bin/cat"}, true},
      {"RoundTrip/eval_demo_grade", {tool, "eval", "--preset", "demo"}, true},
      {"Start/true", {"/bin/true"}, false},
      {"Start/eval", {tool, "eval"}, false},
      {"Start/params", {tool, "params"}, false},
      {"Start/info", {tool, "info"}, false},
  };
  for (const auto& run : runs) {
    const std::string name = run.name;
    const std::vector<std::string> arguments = run.arguments;
    const bool roundTrip = run.roundTrip;
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
      if (roundTrip) {
        RoundTrip(state, arguments);
      } else {
        Starts(state, arguments);
      }
    })
        ->Unit(roundTrip ? benchmark::kMicrosecond : benchmark::kMillisecond)
        ->MinTime(roundTrip ? 1.0 : 2.0)
        ->UseRealTime();
  }
}

// Keeps each benchmark's real time per iteration, for the summary.
class Summary : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With repetitions, the median stands for the benchmark.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      if (run.iterations > 0 && !run.error_occurred) {
        g_seconds[run.run_name.function_name] =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  Summary summary;
  benchmark::RunSpecifiedBenchmarks(&summary);
  const auto seconds = [](const char* name) {
    const auto found = g_seconds.find(name);
    return found == g_seconds.end() ? 0.0 : found->second;
  };
  if (seconds("RoundTrip/cat") > 0.0 && seconds("RoundTrip/eval_demo_grade") > 0.0) {
    std::printf("round trip a colour: eval %.1f us, cat %.1f us, ratio %.2f (target: eval at most 30 us)\n",
                seconds("RoundTrip/eval_demo_grade") * 1e6, seconds("RoundTrip/cat") * 1e6,
                seconds("RoundTrip/eval_demo_grade") / seconds("RoundTrip/cat"));
  }
  for (const char* command : {"Start/eval", "Start/params", "Start/info"}) {
    if (seconds(command) > 0.0) {
      std::printf("%s: %.1f ms (/bin/true %.1f ms; target at most 50 ms)\n", command, seconds(command) * 1e3,
                  seconds("Start/true") * 1e3);
    }
  }
  benchmark::Shutdown();
  return 0;
}
