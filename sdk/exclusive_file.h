#pragma once
// Files written so that another user of the machine cannot redirect them: the target's folder is held open by a
// descriptor, the file is first written under an unpredictable name created exclusively in that folder (never
// through a symbolic link), flushed to disk and then renamed over the target within the same folder. Nothing is
// checked by path and then used by path.

#include <cstddef>
#include <string>

// A folder held open by a descriptor; moves, never copies.
class HeldFolder {
 public:
  HeldFolder() = default;
  explicit HeldFolder(int descriptor) : descriptor_(descriptor) {}
  ~HeldFolder();
  HeldFolder(HeldFolder&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = -1; }
  HeldFolder& operator=(HeldFolder&& other) noexcept;
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  // The folder at `path` as the user named it (links in it are followed: the user chose them). An invalid
  // folder with the reason in *error when it cannot be opened.
  static HeldFolder Open(const std::string& path, std::string* error);
  // The folder that holds the file `path` names ("." for a bare name), and that file's own name in *name.
  static HeldFolder OpenParentOf(const std::string& path, std::string* name, std::string* error);

  // The sub-folder `relative` ('/'-separated) below this one, every component opened without following a symbolic
  // link and none of them "..": an invalid folder with the reason in *error otherwise.
  HeldFolder OpenBeneath(const std::string& relative, std::string* error) const;
  // The regular file `name` (a single component) of this folder opened for reading without following a link; -1
  // with the reason in *error otherwise. The caller closes it.
  int OpenFileForReading(const std::string& name, std::string* error) const;

  bool Valid() const { return descriptor_ >= 0; }
  int Descriptor() const { return descriptor_; }
  // A second descriptor for the same folder.
  HeldFolder Duplicate() const;

 private:
  int descriptor_ = -1;
};

// One file being written: created empty under a temporary name in the held folder at construction, renamed over
// `name` at Commit, removed otherwise (also by RemoveUnfinishedFiles, which a signal handler may call).
class ExclusiveFileWrite {
 public:
  ExclusiveFileWrite(const HeldFolder& folder, std::string name);
  ~ExclusiveFileWrite();
  ExclusiveFileWrite(const ExclusiveFileWrite&) = delete;
  ExclusiveFileWrite& operator=(const ExclusiveFileWrite&) = delete;

  // False (with Error()) when the temporary file could not be made.
  bool Ok() const { return descriptor_ >= 0 && error_.empty(); }
  const std::string& Error() const { return error_; }
  // The system's error number of the first failure; 0 while all is well.
  int ErrorNumber() const { return errorNumber_; }
  int Descriptor() const { return descriptor_; }
  const std::string& TemporaryName() const { return temporaryName_; }

  // Every byte, or false with Error() set.
  bool WriteAll(const void* data, std::size_t size);
  // Flushes the file to disk, closes it and renames it over the target; false with Error() set, the temporary
  // file then removed.
  bool Commit();
  // With `replace` false the target must not exist yet (an existing one fails with EEXIST in *errorNumber and
  // leaves both files as they were).
  bool Commit(bool replace, int* errorNumber);

 private:
  void Fail(const std::string& what, int errorNumber);
  void Discard();

  int folder_ = -1;  // our own duplicate, so the rename and the clean-up stay in this folder
  std::string name_;
  std::string temporaryName_;
  int descriptor_ = -1;
  int signalSlot_ = -1;
  bool committed_ = false;
  std::string error_;
  int errorNumber_ = 0;
};

// Removes the temporary files of every unfinished write; only async-signal-safe calls.
void RemoveUnfinishedFiles();

// 16 hex digits from the system's random generator; "" when it has none.
std::string RandomHexName();
