#include "tools/atomic_output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/tool_error.h"

namespace {

// Paths the signal handler may unlink; a fixed table because a handler may not allocate.
constexpr int kSignalSlots = 8;
constexpr std::size_t kSlotPathSize = 4096;
char g_slotPaths[kSignalSlots][kSlotPathSize];
std::atomic<bool> g_slotInUse[kSignalSlots];

int ClaimSignalSlot(const std::string& path) {
  if (path.size() >= kSlotPathSize) return -1;
  for (int i = 0; i < kSignalSlots; ++i) {
    bool expected = false;
    if (g_slotInUse[i].compare_exchange_strong(expected, true)) {
      std::memcpy(g_slotPaths[i], path.c_str(), path.size() + 1);
      return i;
    }
  }
  return -1;
}

void ReleaseSignalSlot(int slot) {
  if (slot >= 0) g_slotInUse[slot].store(false);
}

// Unlinking only, so that a signal handler may call it too.
void RemoveTemporaries() {
  for (int i = 0; i < kSignalSlots; ++i) {
    if (g_slotInUse[i].load()) unlink(g_slotPaths[i]);
  }
}

void RemoveTemporariesAndDie(int signalNumber) {
  RemoveTemporaries();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

void InstallOutputCleanupOnSignals() {
  // An image library that gives up by calling exit() leaves no temporary file either.
  std::atexit(RemoveTemporaries);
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

AtomicOutputFile::AtomicOutputFile(std::string targetPath) : targetPath_(std::move(targetPath)) {
  if (targetPath_.empty() || targetPath_.back() == '/') {
    throw OutputFailed("output path \"" + targetPath_ + "\" names no file", "give a file name such as out.png");
  }
  struct stat info {};
  if (stat(targetPath_.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    throw OutputFailed("cannot write \"" + targetPath_ + "\": it is a folder", "give a file name inside it");
  }
  const std::string folder = FolderOf(targetPath_);
  std::string pattern = folder + "/." + NameOf(targetPath_) + ".huewright-XXXXXX";
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) {
    const std::string reason = std::strerror(errno);
    throw OutputFailed("cannot write into folder \"" + folder + "\" (" + reason + ")",
                  "choose an output path in an existing, writable folder");
  }
  // mkstemp makes the file private; the finished output gets the permissions any new file would.
  fchmod(descriptor, static_cast<mode_t>(0666) & ~CurrentUmask());
  descriptor_ = descriptor;
  temporaryPath_ = pattern;
  signalSlot_ = ClaimSignalSlot(temporaryPath_);
}

AtomicOutputFile::~AtomicOutputFile() {
  if (descriptor_ >= 0) close(descriptor_);
  if (!committed_) unlink(temporaryPath_.c_str());
  ReleaseSignalSlot(signalSlot_);
}

void AtomicOutputFile::Commit() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (descriptor >= 0 && close(descriptor) != 0) {
    const std::string reason = std::strerror(errno);
    throw OutputFailed("cannot write \"" + targetPath_ + "\": " + reason, "check the output path, free space and permissions");
  }
  if (rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    throw OutputFailed("cannot replace \"" + targetPath_ + "\" (" + reason + ")", "check the output path and its permissions");
  }
  committed_ = true;
}
