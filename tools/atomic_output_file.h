#pragma once
// A file written under a temporary name beside its target and renamed over the target only when complete, so a
// failed or interrupted write never leaves a partial file or destroys the previous one.

#include <string>

class AtomicOutputFile {
 public:
  // Creates the empty temporary file in the target's folder; throws ToolError (failure) when the folder is missing
  // or not writable, or the target is a folder.
  explicit AtomicOutputFile(std::string targetPath);
  ~AtomicOutputFile();  // removes the temporary file unless committed
  AtomicOutputFile(const AtomicOutputFile&) = delete;
  AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

  const std::string& TemporaryPath() const { return temporaryPath_; }
  const std::string& TargetPath() const { return targetPath_; }
  // The temporary file, open for reading and writing until Commit.
  int Descriptor() const { return descriptor_; }
  // Closes the temporary file and renames it over the target; throws ToolError (failure) when either fails, for
  // some file systems report a failed write only when the file is closed.
  void Commit();

 private:
  std::string targetPath_;
  std::string temporaryPath_;
  int descriptor_ = -1;
  int signalSlot_ = -1;
  bool committed_ = false;
};

// Removes the temporary files of uncommitted outputs when the process is interrupted (SIGINT, SIGTERM, SIGHUP),
// then dies of the same signal. Call once at start-up.
void InstallOutputCleanupOnSignals();
