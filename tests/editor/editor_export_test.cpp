// A LUT export runs its lut command outside the session's lock: the page is answered meanwhile, the LUT is the grade
// as it was when the export began, and a stopping editor leaves no lut command behind. The tool is a stand-in
// script that waits, so the timings hold on a busy machine.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>

#include "tests/cli/scratch_folder.h"
#include "tests/editor/session_settings.h"
#include "tools/common/tool_error.h"
#include "tools/editor/editor_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kBlend = 1006;

// The stand-in for the tool: notes its process number in `started`, then runs `then` with $scene and $out set from
// the lut command's --scene and -o.
fs::path WriteStandIn(const ScratchFolder& scratch, const std::string& then) {
  const fs::path path = scratch.Path("stand-in.sh");
  const std::string text = "#!/bin/sh\n"
                           "while [ $# -gt 0 ]; do\n"
                           "  case \"$1\" in --scene) scene=$2; shift;; -o) out=$2; shift;; esac; shift\n"
                           "done\n"
                           "echo $$ > '" + scratch.Path("started.tmp") + "' && mv '" + scratch.Path("started.tmp") +
                           "' '" + scratch.Path("started") + "'\n" + then + "\n";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  EXPECT_GE(fd, 0) << std::strerror(errno);
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  return path;
}

// The stand-in's process number once it has started; 0 when it has not within a generous bound.
pid_t WaitForStart(const ScratchFolder& scratch) {
  const auto until = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < until) {
    std::ifstream in(scratch.Path("started"));
    pid_t pid = 0;
    if (in >> pid) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Save(EditorSession& session, const std::string& name) {
  std::string why;
  const auto file = session.Files().ResolveForWriting(name, FolderFileKind::scene, &why);
  ASSERT_TRUE(file) << why;
  session.SaveScene(*file);
}

std::future<void> ExportInBackground(EditorSession& session, const std::string& name) {
  std::string why;
  auto file = session.Files().ResolveForWriting(name, FolderFileKind::lut, &why);
  EXPECT_TRUE(file) << why;
  return std::async(std::launch::async, [&session, file = std::move(*file)] { session.ExportLut(file); });
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(EditorExport, ThePageIsAnsweredWhileTheLutIsMadeFromTheGradeBeforeIt) {
  ScratchFolder scratch;
  EditorSettings settings = SettingsIn(scratch.Folder());
  // The "LUT" is the scene the export handed over, so it shows which grade the export took.
  settings.toolPath = WriteStandIn(scratch, "sleep 5; cp \"$scene\" \"$out\"");
  EditorSession session(settings);
  std::string why;
  ASSERT_TRUE(session.Edit(UserEdit{kBlend, "number", "0.25", ""}, &why)) << why;
  Save(session, "before.hws");

  std::future<void> exported = ExportInBackground(session, "shot.cube");
  ASSERT_NE(WaitForStart(scratch), 0) << "the stand-in never started";
  const auto start = Clock::now();
  EXPECT_NE(session.StateJson().find("\"generation\""), std::string::npos);
  ASSERT_TRUE(session.Edit(UserEdit{kBlend, "number", "0.75", ""}, &why)) << why;
  EXPECT_NE(session.StateJson().find("{\"id\":1006,\"value\":0.75,"), std::string::npos);
  EXPECT_LT(SecondsSince(start), 2.0) << "a state read and an edit waited for the export";
  EXPECT_EQ(exported.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the stand-in did not wait";

  exported.get();
  Save(session, "after.hws");
  ASSERT_NE(Bytes(scratch.Path("before.hws")), Bytes(scratch.Path("after.hws")));
  EXPECT_EQ(Bytes(scratch.Path("shot.cube")), Bytes(scratch.Path("before.hws")));
}

TEST(EditorExport, StoppingEndsTheRunningLutCommandAndWritesNothing) {
  ScratchFolder scratch;
  EditorSettings settings = SettingsIn(scratch.Folder());
  // A lut command that takes its time; one left running would outlive the editor.
  settings.toolPath = WriteStandIn(scratch, "exec sleep 30");
  EditorSession session(settings);

  std::future<void> exported = ExportInBackground(session, "shot.cube");
  const pid_t child = WaitForStart(scratch);
  ASSERT_NE(child, 0) << "the stand-in never started";
  const auto start = Clock::now();
  session.StopExports();
  try {
    exported.get();
    ADD_FAILURE() << "a stopped export succeeded";
  } catch (const ToolError& error) {
    EXPECT_STREQ(error.what(), "the editor stopped before the LUT was made; start the editor again and export the LUT then");
  }
  EXPECT_LT(SecondsSince(start), 2.0) << "stopping waited for the lut command";
  // Reaped, so neither running nor a zombie.
  EXPECT_EQ(kill(child, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_FALSE(fs::exists(scratch.Path("shot.cube")));

  // And a later export is refused before anything runs.
  fs::remove(scratch.Path("started"));
  EXPECT_THROW(ExportInBackground(session, "again.cube").get(), ToolError);
  EXPECT_FALSE(fs::exists(scratch.Path("started")));
}

}  // namespace
