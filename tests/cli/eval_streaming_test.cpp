// eval driven as a co-process: over a pipe each line is answered before the next one is written.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/tool_process.h"

namespace {

// The tool with its standard input and output on pipes held by the test.
class CoProcess {
 public:
  explicit CoProcess(std::vector<std::string> arguments) {
    signal(SIGPIPE, SIG_IGN);  // a tool that stopped early shows as a failed write, not a killed test
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    arguments.insert(arguments.begin(), HUEWRIGHT_TOOL_PATH);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    child_ = fork();
    if (child_ == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      close(toChild[1]);
      close(fromChild[0]);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
  }
  ~CoProcess() {
    CloseInput();
    if (out_ >= 0) close(out_);
    if (child_ > 0 && !waited_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
  }

  bool Write(const std::string& text) {
    return in_ >= 0 && write(in_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }
  void CloseInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
  }
  // The next line of output without its '\n', or "(timed out)" when none comes while the tool still runs.
  std::string ReadLine(int timeoutMs = 60000) {
    for (;;) {
      if (const auto newline = pending_.find('\n'); newline != std::string::npos) {
        std::string line = pending_.substr(0, newline);
        pending_.erase(0, newline + 1);
        return line;
      }
      pollfd ready{out_, POLLIN, 0};
      if (poll(&ready, 1, timeoutMs) <= 0) return "(timed out)";
      char buffer[4096];
      const ssize_t got = read(out_, buffer, sizeof buffer);
      if (got <= 0) return "(end of output)";
      pending_.append(buffer, static_cast<std::size_t>(got));
    }
  }
  pid_t Pid() const { return child_; }
  int Wait() {
    int status = 0;
    if (waitpid(child_, &status, 0) != child_) return -1;
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t child_ = -1;
  int in_ = -1, out_ = -1;
  bool waited_ = false;
  std::string pending_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  for (auto end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// The threads a process runs now, from /proc.
int ThreadsOf(pid_t process) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  }
  return -1;
}

}  // namespace

TEST(StreamingEval, AnswersEachLineBeforeTheNextIsWritten) {
  const std::vector<std::string> grade = {"eval", "--preset", "demo", "--set", "globalOperation=Screen"};
  const std::vector<std::string> samples = {"0.5 0.5 0.5 1  0.5 0.5 0.5 1  0 0 0 1\n",
                                            "0.1 0.2 0.3 1  0.9 0.8 0.7 1  0 0 0 1\n",
                                            "1 0 0 1  0 1 0 1  0 0 1 1\n"};
  // The same samples from a file, answered in one block, give the expected answers.
  const ToolRun batch = RunTool(grade, samples[0] + samples[1] + samples[2]);
  ASSERT_EQ(batch.exitStatus, 0) << batch.err;
  const std::vector<std::string> expected = Lines(batch.out);
  ASSERT_EQ(expected.size(), 3u);

  CoProcess tool(grade);
  ASSERT_TRUE(tool.Write(samples[0]));
  EXPECT_EQ(tool.ReadLine(), expected[0]);
  // A comment alone is no sample and brings no answer; the next sample is answered on its own.
  ASSERT_TRUE(tool.Write("# a comment\n" + samples[1]));
  EXPECT_EQ(tool.ReadLine(), expected[1]);
  // A line written in two pieces is answered once it is whole.
  ASSERT_TRUE(tool.Write(samples[2].substr(0, 10)));
  ASSERT_TRUE(tool.Write(samples[2].substr(10)));
  EXPECT_EQ(tool.ReadLine(), expected[2]);
  // Several lines at once are all answered.
  ASSERT_TRUE(tool.Write(samples[0] + samples[1]));
  EXPECT_EQ(tool.ReadLine(), expected[0]);
  EXPECT_EQ(tool.ReadLine(), expected[1]);
  tool.CloseInput();
  EXPECT_EQ(tool.ReadLine(), "(end of output)");
  EXPECT_EQ(tool.Wait(), 0);
}

TEST(StreamingEval, AMalformedLineEndsTheSessionAfterTheAnswersBeforeIt) {
  CoProcess tool({"eval"});
  ASSERT_TRUE(tool.Write("0.5 0.5 0.5 1  0.5 0.5 0.5 1  0 0 0 1\n"));
  EXPECT_EQ(tool.ReadLine(), "0.5 0.5 0.5 1");
  ASSERT_TRUE(tool.Write("0.5 0.5 0.5\n"));
  EXPECT_EQ(tool.ReadLine(), "(end of output)");
  EXPECT_EQ(tool.Wait(), 4);
}

TEST(StreamingEval, OneColorALineIsShadedOnTheMainThreadAlone) {
  CoProcess tool({"eval", "--threads", "8", "--preset", "demo"});
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(tool.Write("0.5 0.25 0.125 1  0 0 0 1  0 0 0 1\n"));
    ASSERT_NE(tool.ReadLine(), "(timed out)");
  }
  // No shading thread was ever started (one started a line would be gone by now, so this counts the threads that
  // linger too: a pool started for the first line would show).
  EXPECT_EQ(ThreadsOf(tool.Pid()), 1);
  tool.CloseInput();
  EXPECT_EQ(tool.Wait(), 0);
}
