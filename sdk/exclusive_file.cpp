/*
 * Writes files so that the target name appears only once its content is complete, and opens
 * folders and files without leaving a held folder. Folders are held by descriptor, so later steps
 * do not depend on a path that may change meanwhile. A write goes to a randomly named temporary
 * file in the target folder, and Commit flushes it and moves it to its final name; without a
 * commit, Discard removes it. Each temporary file is also noted in a fixed table, if a slot is
 * free, so that RemoveUnfinishedFiles can delete it when a signal ends the program.
 */
#include "sdk/exclusive_file.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void SetError(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
}

std::string Reason(int errorNumber) {
  if (errorNumber == ELOOP) return "a symbolic link is in the way";
  return std::strerror(errorNumber);
}

// Unfinished temporary files by folder descriptor and name, for a signal handler: a fixed table, no allocation.
constexpr int kSlots = 16;
// Room for 255 bytes and the terminator.
constexpr std::size_t kSlotNameSize = 256;
// Two flags, because claiming and filling are separate steps: inUse reserves the slot for one
// writer, ready tells the signal handler that folder and name are complete.
struct Slot {
  std::atomic<bool> inUse{false};
  std::atomic<bool> ready{false};
  int folder = -1;
  char name[kSlotNameSize] = {};
};
Slot g_slots[kSlots];

int ClaimSlot(int folder, const std::string& name) {
  // With a name too long or the table full the result is -1: the file is still written, but a
  // signal leaves it behind.
  if (name.size() >= kSlotNameSize) return -1;
  for (int i = 0; i < kSlots; ++i) {
    bool expected = false;
    if (g_slots[i].inUse.compare_exchange_strong(expected, true)) {
      g_slots[i].folder = folder;
      std::memcpy(g_slots[i].name, name.c_str(), name.size() + 1);
      g_slots[i].ready.store(true);
      return i;
    }
  }
  return -1;
}

void ReleaseSlot(int slot) {
  if (slot < 0) return;
  // Cleared before inUse, so a slot open to the next writer is never still marked ready with the
  // old name.
  g_slots[slot].ready.store(false);
  g_slots[slot].inUse.store(false);
}

// openat2 confined below the folder with no links at all; the kernel may lack it (before 5.6) or a sandbox may
// refuse it, and then each component is opened in turn with O_NOFOLLOW.
int OpenBelow(int folder, const std::string& relative, int flags) {
  open_how how{};
  how.flags = static_cast<unsigned long long>(flags) | O_CLOEXEC | O_NOFOLLOW;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const long opened = syscall(SYS_openat2, folder, relative.c_str(), &how, sizeof how);
  // Only these three errors mean that the call itself is unavailable. Others, such as ENOENT or
  // ELOOP, are the real answer and are returned.
  if (opened >= 0 || (errno != ENOSYS && errno != EPERM && errno != EINVAL)) return static_cast<int>(opened);

  // A duplicate, so the loop can close every folder it leaves without closing the caller's. For
  // "a/b" it opens a as a folder, closes the duplicate, then opens b with the caller's flags.
  int current = fcntl(folder, F_DUPFD_CLOEXEC, 0);
  std::size_t start = 0;
  while (current >= 0) {
    const std::size_t slash = relative.find('/', start);
    const std::string part = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const bool last = slash == std::string::npos;
    int next = -1;
    if (part == "..") {
      // The error openat2 gives for leaving the folder, so callers treat both ways alike.
      errno = EXDEV;
    } else if (part.empty() || part == ".") {
      // An empty part, as in "a//b", or a "." stays in the same folder; as the last part it is
      // reopened with the caller's flags.
      next = last ? openat(current, ".", flags | O_CLOEXEC) : fcntl(current, F_DUPFD_CLOEXEC, 0);
    } else {
      next = openat(current, part.c_str(), (last ? flags : O_RDONLY | O_DIRECTORY) | O_CLOEXEC | O_NOFOLLOW);
    }
    // close may change errno, and the caller needs the one from the open.
    const int saved = errno;
    close(current);
    errno = saved;
    current = next;
    if (last) return current;
    start = slash + 1;
  }
  return -1;
}

bool ValidRelative(const std::string& relative) {
  if (relative.empty() || relative.front() == '/' || relative.find('\0') != std::string::npos) return false;
  // With a slash at both ends one search finds \"..\" at the start, middle or end: "a/.." becomes
  // "/a/../" and is refused, while "a..b" passes.
  const std::string framed = "/" + relative + "/";
  return framed.find("/../") == std::string::npos;
}

}  // namespace

// Eight random bytes as 16 hex digits, or an empty string when the system gives none. Short and
// interrupted reads are continued.
std::string RandomHexName() {
  unsigned char bytes[8];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::string();
    got += static_cast<std::size_t>(n);
  }
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : bytes) {
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

HeldFolder::~HeldFolder() {
  if (descriptor_ >= 0) close(descriptor_);
}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = other.descriptor_;
    // The source gives up the descriptor, so it is closed once.
    other.descriptor_ = -1;
  }
  return *this;
}

HeldFolder HeldFolder::Open(const std::string& path, std::string* error) {
  const int descriptor = open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) SetError(error, "cannot open folder " + path + " (" + Reason(errno) + ")");
  return HeldFolder(descriptor);
}

// Splits at the last slash: "a/b" gives folder "a" and name "b", "/b" gives "/" and "b", and a
// plain "b" gives ".". A path ending in a slash has no name and fails.
HeldFolder HeldFolder::OpenParentOf(const std::string& path, std::string* name, std::string* error) {
  const auto slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  *name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name->empty() || *name == "." || *name == "..") {
    SetError(error, path + " names no file");
    return HeldFolder();
  }
  return Open(folder, error);
}

HeldFolder HeldFolder::OpenBeneath(const std::string& relative, std::string* error) const {
  if (!ValidRelative(relative)) {
    SetError(error, "\"" + relative + "\" is not a folder name below this one");
    return HeldFolder();
  }
  const int descriptor = OpenBelow(descriptor_, relative, O_RDONLY | O_DIRECTORY);
  if (descriptor < 0) {
    // Kept before the message is built, since allocating strings may change errno.
    const int saved = errno;
    SetError(error, saved == ENOENT                      ? std::string("its folder does not exist")
                    : saved == ELOOP || saved == EXDEV   ? std::string("a symbolic link or \"..\" leads out of the folder")
                    : saved == ENOTDIR                   ? std::string("a part of the name is not a folder")
                                                         : "its folder cannot be opened (" + Reason(saved) + ")");
  }
  return HeldFolder(descriptor);
}

int HeldFolder::OpenFileForReading(const std::string& name, std::string* error) const {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    SetError(error, "not a file name");
    return -1;
  }
  const int descriptor = openat(descriptor_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) {
    SetError(error, errno == ENOENT ? std::string("no such file")
                    : errno == ELOOP ? std::string("the name is a symbolic link")
                                     : "cannot open it (" + Reason(errno) + ")");
    return -1;
  }
  struct stat info {};
  // Asked of the open descriptor and not of the name, so the file checked is the file that is
  // read.
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(descriptor);
    SetError(error, "not a regular file");
    return -1;
  }
  // Opened without blocking so a planted FIFO cannot stall us; reading a regular file blocks as usual.
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  // The caller owns the descriptor and closes it.
  return descriptor;
}

HeldFolder HeldFolder::Duplicate() const {
  return HeldFolder(descriptor_ >= 0 ? fcntl(descriptor_, F_DUPFD_CLOEXEC, 0) : -1);
}

// Failures are recorded and not thrown, so Ok must be asked afterwards. The folder is duplicated,
// which lets this object outlive the HeldFolder it was given.
ExclusiveFileWrite::ExclusiveFileWrite(const HeldFolder& folder, std::string name) : name_(std::move(name)) {
  if (!folder.Valid()) {
    Fail("the folder is not open", EBADF);
    return;
  }
  if (name_.empty() || name_.find('/') != std::string::npos || name_ == "." || name_ == "..") {
    Fail("\"" + name_ + "\" is not a file name", EINVAL);
    return;
  }
  folder_ = fcntl(folder.Descriptor(), F_DUPFD_CLOEXEC, 0);
  if (folder_ < 0) {
    Fail("cannot hold its folder", errno);
    return;
  }
  // A short stem keeps the temporary name within the file system's limit however long the target's name is.
  const std::string stem = name_.size() > 100 ? name_.substr(0, 100) : name_;
  // O_EXCL refuses a name that exists, so a clash only costs one of eight tries with a new random
  // name; any other error ends the loop.
  for (int attempt = 0; attempt < 8 && descriptor_ < 0; ++attempt) {
    const std::string random = RandomHexName();
    if (random.empty()) {
      Fail("the system gives no random numbers", EIO);
      return;
    }
    // At most 1 + 100 + 5 + 16 = 122 bytes. Being in the target's folder lets the final rename
    // work within one directory.
    temporaryName_ = "." + stem + ".tmp-" + random;
    descriptor_ = openat(folder_, temporaryName_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor_ < 0 && errno != EEXIST) {
      Fail("cannot create a file in its folder", errno);
      return;
    }
  }
  if (descriptor_ < 0) {
    Fail("cannot create a file in its folder", EEXIST);
    return;
  }
  signalSlot_ = ClaimSlot(folder_, temporaryName_);
}

ExclusiveFileWrite::~ExclusiveFileWrite() {
  // Comes before the folder is closed, because removing the temporary file needs that descriptor.
  Discard();
  if (folder_ >= 0) close(folder_);
}

void ExclusiveFileWrite::Fail(const std::string& what, int errorNumber) {
  // The first failure is kept, as later ones tend to follow from it.
  if (!error_.empty()) return;
  error_ = what + " (" + Reason(errorNumber) + ")";
  errorNumber_ = errorNumber;
}

// May run more than once: the first call clears descriptor, name and slot, so the next finds
// nothing to do. The slot goes last, so a signal before that can still find the file.
void ExclusiveFileWrite::Discard() {
  if (descriptor_ >= 0) {
    close(descriptor_);
    descriptor_ = -1;
  }
  if (!committed_ && !temporaryName_.empty() && folder_ >= 0) unlinkat(folder_, temporaryName_.c_str(), 0);
  temporaryName_.clear();
  ReleaseSlot(signalSlot_);
  signalSlot_ = -1;
}

bool ExclusiveFileWrite::WriteAll(const void* data, std::size_t size) {
  if (!Ok()) return false;
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. A result
    // of 0 is reported as a full disk.
    const ssize_t written = write(descriptor_, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      Fail("cannot write", written < 0 ? errno : ENOSPC);
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool ExclusiveFileWrite::Commit() { return Commit(true, nullptr); }

bool ExclusiveFileWrite::Commit(bool replace, int* errorNumber) {
  if (!Ok()) {
    Discard();
    return false;
  }
  auto failed = [&](const std::string& what) {
    // Saved first, because recording the failure and discarding the file make calls that may
    // change errno.
    const int saved = errno;
    if (errorNumber != nullptr) *errorNumber = saved;
    Fail(what, saved);
    Discard();
    return false;
  };
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // on an incomplete file.
  if (fsync(descriptor_) != 0) return failed("cannot write it to disk");
  const int descriptor = descriptor_;
  // Cleared before the close, so that Discard does not close the same number again if close
  // reports an error.
  descriptor_ = -1;
  if (close(descriptor) != 0) return failed("cannot write it to disk");
  if (replace) {
    if (renameat(folder_, temporaryName_.c_str(), folder_, name_.c_str()) != 0) return failed("cannot rename it into place");
  } else {
    // Never over an existing file; where the file system cannot rename so, a hard link fails on an existing name too.
    if (renameat2(folder_, temporaryName_.c_str(), folder_, name_.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno != EINVAL && errno != ENOSYS) return failed("cannot put it in place");
      if (linkat(folder_, temporaryName_.c_str(), folder_, name_.c_str(), 0) != 0) return failed("cannot put it in place");
      // After the link the file has two names, and the temporary one is dropped.
      unlinkat(folder_, temporaryName_.c_str(), 0);
    }
  }
  // Set before Discard, which would otherwise try to remove the temporary name. Syncing the folder
  // helps the new name survive a crash; its result does not count, since the file is already in
  // place.
  committed_ = true;
  fsync(folder_);
  Discard();
  return true;
}

// Meant for a signal handler, so it allocates nothing, takes no lock and leaves the slots as they
// are. Slots still being filled are passed over.
void RemoveUnfinishedFiles() {
  for (Slot& slot : g_slots) {
    if (slot.ready.load()) unlinkat(slot.folder, slot.name, 0);
  }
}
