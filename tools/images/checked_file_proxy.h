#pragma once
// An OpenImageIO output proxy over an open file descriptor that checks every write itself. Image writers do not
// all check what the operating system returns (a PNG cut off at a full disk still "succeeds"), so the proxy keeps
// the first failure for the caller to ask about after each call into the writer. It starts the disk writes of
// what it has written as it goes, so that the flush before the file is committed has little left to do.

#include <OpenImageIO/filesystem.h>

#include <mutex>
#include <string>

class CheckedFileProxy : public OIIO::Filesystem::IOProxy {
 public:
  // The descriptor stays the caller's: the proxy neither closes it nor outlives it.
  CheckedFileProxy(int descriptor, const std::string& name);

  // The first failure as the operating system describes it ("No space left on device"); empty while all is well.
  std::string Failure() const;

  const char* proxytype() const override { return "checked-file"; }
  void close() override;
  bool seek(int64_t offset) override;
  size_t read(void* buffer, size_t size) override;
  size_t write(const void* buffer, size_t size) override;
  size_t pread(void* buffer, size_t size, int64_t offset) override;
  size_t pwrite(const void* buffer, size_t size, int64_t offset) override;
  size_t size() const override;
  void flush() const override {}

 private:
  void Fail(int errorNumber);

  int descriptor_;
  mutable std::mutex mutex_;
  int firstError_ = 0;
  int64_t size_ = 0;
  int64_t writtenBack_ = 0;  // the disk writes of the bytes before this have been started
};
