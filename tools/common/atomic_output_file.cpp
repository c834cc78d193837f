/*
 * Creates an output under a temporary name and puts it in place only on Commit. Both constructors
 * end in Start, which refuses a target that is a folder, opens the temporary file and proves that
 * its /proc path leads back to it. Callers then write through Write, the descriptor or that path,
 * and call Commit last. Failures are thrown as ToolErrors naming the target, and the functions at
 * the top remove unfinished files when the process exits or is interrupted.
 */
#include "tools/common/atomic_output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sdk/exclusive_file.h"
#include "tools/common/tool_error.h"

namespace {

// Restoring the default action before raising makes the process end by the signal itself, so a
// parent such as a shell sees an interruption and not an ordinary exit. The signal is blocked
// while its handler runs, so the raised one takes effect on return.
void RemoveTemporariesAndDie(int signalNumber) {
  RemoveUnfinishedFiles();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void RemoveTemporariesAtExit() { RemoveUnfinishedFiles(); }

}  // namespace

void InstallOutputCleanupOnSignals() {
  // An image library that gives up by calling exit() leaves no temporary file either.
  std::atexit(RemoveTemporariesAtExit);
  // Past a file-size limit (ulimit -f) a write then fails with EFBIG, reported like a full disk, instead of the
  // signal killing the process with its temporary file left behind.
  signal(SIGXFSZ, SIG_IGN);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndDie;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
  }
}

// An empty path or one ending in a slash has no last component to create, so it is refused before
// the folder is opened.
AtomicOutputFile::AtomicOutputFile(std::string targetPath) : targetPath_(std::move(targetPath)) {
  if (targetPath_.empty() || targetPath_.back() == '/') {
    throw OutputFailed("output path \"" + targetPath_ + "\" names no file", "give a file name such as out.png");
  }
  std::string name, reason;
  const HeldFolder folder = HeldFolder::OpenParentOf(targetPath_, &name, &reason);
  const auto slash = targetPath_.find_last_of('/');
  // Used in messages only: "out/a.png" shows "out", "a.png" shows "." and "/a.png" shows "/".
  folderShown_ = slash == std::string::npos ? "." : slash == 0 ? "/" : targetPath_.substr(0, slash);
  if (!folder.Valid()) {
    throw OutputFailed("cannot write into folder \"" + folderShown_ + "\" (" + std::strerror(errno) + ")",
                  "choose an output path in an existing, writable folder");
  }
  Start(folder, name);
}

AtomicOutputFile::AtomicOutputFile(const HeldFolder& folder, const std::string& name, std::string shownPath)
    : targetPath_(std::move(shownPath)) {
  Start(folder, name);
}

void AtomicOutputFile::Start(const HeldFolder& folder, const std::string& name) {
  struct stat info {};
  // Caught here because renaming a file over a folder would fail only at Commit, after all the
  // work. A link to a folder does not count as one, since links are not followed.
  if (fstatat(folder.Descriptor(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode)) {
    throw OutputFailed("cannot write \"" + targetPath_ + "\": it is a folder", "give a file name inside it");
  }
  file_ = std::make_unique<ExclusiveFileWrite>(folder, name);
  if (!file_->Ok()) {
    const std::string where = folderShown_.empty() ? "the folder of \"" + targetPath_ + "\"" : "folder \"" + folderShown_ + "\"";
    throw OutputFailed("cannot write into " + where + " (" + std::strerror(file_->ErrorNumber()) + ")",
                  "choose an output path in an existing, writable folder");
  }
  // Valid only while the descriptor is open, so it must not be used after Commit.
  temporaryPath_ = "/proc/self/fd/" + std::to_string(file_->Descriptor());
  // Libraries that write by name open the file again through /proc; without it they would reach another file.
  struct stat own {}, reached {};
  // Inode numbers are unique only within one file system, so the device has to match as well.
  if (fstat(file_->Descriptor(), &own) != 0 || stat(temporaryPath_.c_str(), &reached) != 0 ||
      own.st_ino != reached.st_ino || own.st_dev != reached.st_dev) {
    throw OutputFailed("cannot write \"" + targetPath_ + "\": /proc/self/fd does not lead to the open file",
                  "run the tool where /proc is mounted");
  }
}

// Defined here because destroying the unique_ptr needs the complete ExclusiveFileWrite, which the
// header only declares.
AtomicOutputFile::~AtomicOutputFile() = default;

int AtomicOutputFile::Descriptor() const { return file_->Descriptor(); }

void AtomicOutputFile::Write(std::string_view bytes) {
  if (!file_->WriteAll(bytes.data(), bytes.size())) {
    throw OutputFailed("cannot write \"" + targetPath_ + "\": " + file_->Error(), "check the free space and permissions of its folder");
  }
}

void AtomicOutputFile::Commit() {
  if (!file_->Commit()) {
    throw OutputFailed("cannot write \"" + targetPath_ + "\": " + file_->Error(), "check the output path, free space and permissions");
  }
}
