#include "tools/images/checked_file_proxy.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Bytes written before the kernel is asked to start putting them on disk.
constexpr int64_t kWriteBackEvery = 8 << 20;

}  // namespace

CheckedFileProxy::CheckedFileProxy(int descriptor, const std::string& name)
    : IOProxy(name, IOProxy::Write), descriptor_(descriptor) {}

std::string CheckedFileProxy::Failure() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return firstError_ == 0 ? std::string() : std::string(std::strerror(firstError_));
}

void CheckedFileProxy::Fail(int errorNumber) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (firstError_ == 0) firstError_ = errorNumber == 0 ? EIO : errorNumber;
}

void CheckedFileProxy::close() { m_mode = Closed; }

bool CheckedFileProxy::seek(int64_t offset) {
  if (offset < 0) return false;
  m_pos = offset;
  return true;
}

size_t CheckedFileProxy::read(void* buffer, size_t size) {
  const size_t done = pread(buffer, size, m_pos);
  m_pos += static_cast<int64_t>(done);
  return done;
}

size_t CheckedFileProxy::write(const void* buffer, size_t size) {
  const size_t done = pwrite(buffer, size, m_pos);
  m_pos += static_cast<int64_t>(done);
  return done;
}

size_t CheckedFileProxy::pread(void* buffer, size_t size, int64_t offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(descriptor_, static_cast<char*>(buffer) + done, size - done,
                                static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // a writer reading back past the end is no failure of the file
    done += static_cast<size_t>(got);
  }
  return done;
}

size_t CheckedFileProxy::pwrite(const void* buffer, size_t size, int64_t offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t wrote = ::pwrite(descriptor_, static_cast<const char*>(buffer) + done, size - done,
                                   static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      Fail(wrote < 0 ? errno : ENOSPC);
      break;
    }
    done += static_cast<size_t>(wrote);
  }
  int64_t from = 0, to = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    size_ = std::max(size_, offset + static_cast<int64_t>(done));
    if (size_ - writtenBack_ >= kWriteBackEvery) {
      from = writtenBack_;
      to = writtenBack_ = size_;
    }
  }
  // The file is flushed to disk before it replaces the target; starting the disk writes as the bytes come lets
  // them run beside the compression instead of all at the end. Only a hint: the flush reports any failure.
  if (to > from) sync_file_range(descriptor_, from, to - from, SYNC_FILE_RANGE_WRITE);
  return done;
}

size_t CheckedFileProxy::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<size_t>(size_);
}
