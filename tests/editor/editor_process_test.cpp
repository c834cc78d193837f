// `huewright edit` as a process: stopped by SIGTERM or SIGHUP while slow clients hold connections, stopped two at
// once, and opening the browser without the token on any command line. Loopback only; each editor lives seconds.

#include <httplib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/scratch_folder.h"
#include "tests/editor/raw_client.h"
#include "tools/images/image_files.h"

// POSIX leaves this declaration to the program; the constructor below copies the entries for the
// child.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// One running editor: its output is read until it prints its address.
class EditorProcess {
 public:
  // Starts the editor in `folder` with both output streams on one pipe, then blocks reading lines
  // until the address appears. If the editor exits first, the read meets end of file and the port
  // stays 0, which the tests check before going on.
  EditorProcess(const fs::path& folder, const std::vector<std::string>& extra, const std::string& pathVariable = "") {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    std::vector<std::string> arguments = {HUEWRIGHT_TOOL_PATH, "edit", "--preview", "32x32"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    // These pointers go into the strings of `arguments`, so that vector must be complete here and
    // outlive the spawn.
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      // The old PATH is left out, as two PATH entries would leave it open which one counts.
      if (!pathVariable.empty() && std::string(*entry).rfind("PATH=", 0) == 0) continue;
      environment.emplace_back(*entry);
    }
    if (!pathVariable.empty()) environment.push_back("PATH=" + pathVariable);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // This changes the folder of the child alone, before the tool is run, so a relative tool path
    // would be looked up in `folder`.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end, or reading would never reach end of file after the
    // editor exits.
    close(pipeFds[1]);
    output_ = fdopen(pipeFds[0], "r");
    char line[4096];
    while (output_ != nullptr && std::fgets(line, sizeof line, output_) != nullptr) {
      text_ += line;
      const std::string got = line;
      const std::string before = "editing at http://127.0.0.1:";
      const auto at = got.find(before);
      const auto query = got.find("/?token=");
      // 8 is the length of "/?token=" and 32 that of the token; the line must hold both in full
      // before they are cut out.
      if (at != std::string::npos && query != std::string::npos && query + 8 + 32 <= got.size()) {
        // stoi stops at the slash after the port, so "8080/?token=" gives 8080.
        port_ = std::stoi(got.substr(at + before.size()));
        token_ = got.substr(query + 8, 32);
        break;
      }
    }
  }
  // A test that fails before Wait() still leaves no editor behind. One already reaped is not
  // signalled, since the system may have given its process number to another process.
  ~EditorProcess() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ != nullptr) std::fclose(output_);
  }
  int Port() const { return port_; }
  const std::string& Token() const { return token_; }
  pid_t Pid() const { return pid_; }

  // A trusted POST, as the page makes it.
  int Post(const std::string& path, const std::string& body) {
    httplib::Client client("127.0.0.1", port_);
    const std::string own = "127.0.0.1:" + std::to_string(port_);
    // Host and Origin both name the editor's own address. The cookie's name carries the port
    // because browsers share cookies between the ports of a host.
    const httplib::Headers headers = {{"Host", own},
                                      {"Origin", "http://" + own},
                                      {"Cookie", "huewright_token_" + std::to_string(port_) + "=" + token_}};
    auto result = client.Post(path, headers, body, "application/x-www-form-urlencoded");
    // Without an answer there is no status; -1 matches no HTTP status, so the caller's check for
    // 200 fails.
    return result ? result->status : -1;
  }
  // Waits for the exit (at most `wait`) and returns the status; everything printed is in Output().
  int Wait(std::chrono::milliseconds wait) {
    const auto deadline = Clock::now() + wait;
    int status = 0;
    while (Clock::now() < deadline) {
      // WNOHANG makes this a poll, so an editor that hangs costs the test only `wait` and gives
      // -1.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        // Output after the address line is read only now, so until the exit it has to fit in the
        // pipe's buffer.
        char line[4096];
        while (std::fgets(line, sizeof line, output_) != nullptr) text_ += line;
        // A death by signal gives 128 plus its number, 143 for SIGTERM, so a status of 0 shows
        // that the editor handled the signal and left by itself.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }
  const std::string& Output() const { return text_; }

 private:
  pid_t pid_ = -1;
  std::FILE* output_ = nullptr;
  std::string text_;
  int port_ = 0;
  std::string token_;
  bool exited_ = false;
};

void WritePicture(const fs::path& path) {
  RgbaImage image{8, 8, std::vector<float>(8 * 8 * 4, 0.5f)};
  ImageFileWriter(path.string(), SampleDepth::formatDefault).Write(image);
}

TEST(EditorProcess, StopSignalsAutosaveWithinTwoSecondsDespiteSlowClients) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    ScratchFolder scratch;
    WritePicture(fs::path(scratch.Folder()) / "photo.png");
    EditorProcess editor(scratch.Folder(), {"--background", "photo.png"});
    ASSERT_GT(editor.Port(), 0) << editor.Output();
    // The edit gives the editor something unsaved to write when it stops.
    ASSERT_EQ(editor.Post("/api/edit", "control=1006&action=number&value=0.375"), 200);
    // Slow clients, more than the server has workers, each in the middle of a head.
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 12; ++i) {
      slow.push_back(std::make_unique<RawClient>(editor.Port()));
      // No blank line ends this head, so the server is left waiting for the rest of it.
      slow.back()->Send("GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
    }
    // Gives the server time to take up the slow connections before the signal comes.
    std::this_thread::sleep_for(200ms);
    const auto start = Clock::now();
    kill(editor.Pid(), signal);
    // The wait is longer than the two seconds allowed, so a late stop shows as late and not as a
    // missing exit.
    EXPECT_EQ(editor.Wait(5s), 0) << editor.Output();
    EXPECT_LT(Clock::now() - start, 2s) << "signal " << signal;
    const fs::path autosave = fs::path(scratch.Folder()) / "photo.autosave.hws";
    EXPECT_NE(editor.Output().find("unsaved edits written to " + autosave.string()), std::string::npos) << editor.Output();
    EXPECT_TRUE(fs::is_regular_file(autosave)) << "signal " << signal;
  }
}

// Both editors have the same background in the same folder, so their autosaves would naturally
// take the same name; each edit must still end up in a file of its own.
TEST(EditorProcess, TwoEditorsStoppedAtOnceWriteTwoAutosaves) {
  ScratchFolder scratch;
  WritePicture(fs::path(scratch.Folder()) / "photo.png");
  EditorProcess one(scratch.Folder(), {"--background", "photo.png"});
  EditorProcess two(scratch.Folder(), {"--background", "photo.png"});
  ASSERT_GT(one.Port(), 0) << one.Output();
  ASSERT_GT(two.Port(), 0) << two.Output();
  ASSERT_EQ(one.Post("/api/edit", "control=1006&action=number&value=0.25"), 200);
  ASSERT_EQ(two.Post("/api/edit", "control=1006&action=number&value=0.75"), 200);
  // Both signals go out before either exit is awaited, so that the two shutdowns can overlap.
  kill(one.Pid(), SIGTERM);
  kill(two.Pid(), SIGTERM);
  ASSERT_EQ(one.Wait(10s), 0) << one.Output();
  ASSERT_EQ(two.Wait(10s), 0) << two.Output();
  // Cuts the path out between the phrase and the end of its line; empty when the editor reported
  // no autosave.
  const auto written = [](const std::string& output) {
    const std::string before = "unsaved edits written to ";
    const auto at = output.find(before);
    return at == std::string::npos ? std::string() : output.substr(at + before.size(), output.find('\n', at) - at - before.size());
  };
  const std::string a = written(one.Output()), b = written(two.Output());
  ASSERT_FALSE(a.empty()) << one.Output();
  ASSERT_FALSE(b.empty()) << two.Output();
  EXPECT_NE(a, b);
  EXPECT_TRUE(fs::is_regular_file(a)) << a;
  EXPECT_TRUE(fs::is_regular_file(b)) << b;
}

// The browser is handed a file only the user can read, never the token itself.
TEST(EditorProcess, OpenHandsTheBrowserNoSecretOnItsCommandLine) {
  ScratchFolder scratch;
  const fs::path bin = fs::path(scratch.Folder()) / "bin";
  fs::create_directories(bin);
  const fs::path seen = fs::path(scratch.Folder()) / "seen.txt";
  {
    // The block closes the stream, so the script is complete on disk before the editor can run it.
    std::ofstream opener(bin / "xdg-open");
    // Records its argument, the page's permissions and the page itself.
    opener << "#!/bin/sh\nf=\"${1#file://}\"\n{ echo \"$1\"; stat -c %a \"$f\"; cat \"$f\"; } > '" << seen.string()
           << ".part' && mv '" << seen.string() << ".part' '" << seen.string() << "'\n";
  }
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  EditorProcess editor(scratch.Folder(), {"--open"}, bin.string() + ":/usr/bin:/bin");
  ASSERT_GT(editor.Port(), 0) << editor.Output();
  // The opener may finish after the address is printed, hence the wait. It renames its finished
  // record into place, so once the file exists it is whole.
  const auto deadline = Clock::now() + 10s;
  while (!fs::exists(seen) && Clock::now() < deadline) std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(fs::exists(seen)) << editor.Output();
  std::ifstream in(seen);
  std::string argument, mode, page;
  std::getline(in, argument);
  std::getline(in, mode);
  // With a NUL as the delimiter this takes the rest of the file, line breaks included.
  std::getline(in, page, '\0');
  EXPECT_EQ(argument.rfind("file:///", 0), 0u) << argument;
  EXPECT_EQ(argument.find(editor.Token()), std::string::npos) << argument;
  EXPECT_EQ(mode, "600");
  // The token still reaches the browser, but inside the page.
  EXPECT_NE(page.find("http://127.0.0.1:" + std::to_string(editor.Port()) + "/?token=" + editor.Token()), std::string::npos) << page;
  kill(editor.Pid(), SIGTERM);
  EXPECT_EQ(editor.Wait(5s), 0) << editor.Output();
  EXPECT_FALSE(fs::exists(argument.substr(7))) << "the page goes with the editor";
}

}  // namespace
