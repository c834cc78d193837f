#pragma once
// A file written under a temporary name beside its target and renamed over the target only when complete, so a
// failed or interrupted write never leaves a partial file or destroys the previous one. The temporary file is
// created exclusively with an unpredictable name in the target's folder, held open by a descriptor, so a link
// planted by another user is never followed.

#include <memory>
#include <string>
#include <string_view>

class ExclusiveFileWrite;
class HeldFolder;

class AtomicOutputFile {
 public:
  // Creates the empty temporary file in the target's folder; throws ToolError (failure) when the folder is missing
  // or not writable, or the target is a folder.
  explicit AtomicOutputFile(std::string targetPath);
  // The file `name` of a folder already held; `shownPath` names it in messages.
  AtomicOutputFile(const HeldFolder& folder, const std::string& name, std::string shownPath);
  ~AtomicOutputFile();  // removes the temporary file unless committed
  AtomicOutputFile(const AtomicOutputFile&) = delete;
  AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

  // A path that opens the temporary file itself (through the process's descriptor, so it cannot be swapped for a
  // link), for libraries that write by name.
  const std::string& TemporaryPath() const { return temporaryPath_; }
  const std::string& TargetPath() const { return targetPath_; }
  // The temporary file, open for reading and writing until Commit.
  int Descriptor() const;
  // All of `bytes` at the file's current end; throws ToolError (failure).
  void Write(std::string_view bytes);
  // Flushes the file, closes it and renames it over the target; throws ToolError (failure) when any step fails,
  // for some file systems report a failed write only when the file is closed.
  void Commit();

 private:
  void Start(const HeldFolder& folder, const std::string& name);
  std::string targetPath_;
  std::string temporaryPath_;
  std::string folderShown_;  // the target's folder as named, for messages; empty for a held folder
  std::unique_ptr<ExclusiveFileWrite> file_;
};

// Removes the temporary files of uncommitted outputs when the process is interrupted (SIGINT, SIGTERM, SIGHUP),
// then dies of the same signal. Call once at start-up.
void InstallOutputCleanupOnSignals();
