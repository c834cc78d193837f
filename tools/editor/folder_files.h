#pragma once
// The only files the editor reads or writes: inside the folder it was started in (named relative to it, no "..",
// no absolute paths, no symbolic links on the way), and only pictures, scenes, grades and LUTs. The folder is held
// open by a descriptor and every name is opened below it component by component without following links, so
// nothing is checked by path and then used by path.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/exclusive_file.h"

enum class FolderFileKind { image, scene, settings, lut };

// The file name endings each kind accepts, lower case with the dot.
const std::vector<std::string>& ExtensionsOf(FolderFileKind kind);

// A file of the editor's folder: the folder it lies in, held open, and its own name there.
struct FolderFile {
  HeldFolder folder;
  std::string name;      // one component
  std::string relative;  // the name the page gave, relative to the editor's folder
};

// A descriptor closed when it goes.
class OpenedFile {
 public:
  explicit OpenedFile(int descriptor = -1) : descriptor_(descriptor) {}
  ~OpenedFile();
  OpenedFile(OpenedFile&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = -1; }
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  OpenedFile& operator=(OpenedFile&&) = delete;
  int Descriptor() const { return descriptor_; }
  // A path that opens this very file again (through the process's descriptor), for libraries that read by name.
  std::string ProcPath() const { return "/proc/self/fd/" + std::to_string(descriptor_); }

 private:
  int descriptor_;
};

class FolderFiles {
 public:
  // `folder` must exist; it is made absolute and canonical, and held open. Throws ToolError when it cannot be.
  explicit FolderFiles(const std::filesystem::path& folder);

  const std::filesystem::path& Folder() const { return folder_; }
  const HeldFolder& Held() const { return held_; }

  // Where the file `name` is to be written, or nullopt with the reason in *why: its folder must exist inside
  // ours, reached without links, and the name must not be a folder or a link (should one appear there after this
  // check, the write replaces it; it never follows it).
  std::optional<FolderFile> ResolveForWriting(std::string_view name, FolderFileKind kind, std::string* why) const;
  // The file `name` opened for reading, a regular file reached without links; nullopt with the reason otherwise.
  std::optional<OpenedFile> OpenForReading(std::string_view name, FolderFileKind kind, std::string* why) const;

  // The names (relative, '/'-separated, sorted) of the files of a kind in the folder and its sub-folders, at most
  // `limit` of them, never through a link; names that are not UTF-8 are left out, for the page cannot give them back.
  std::vector<std::string> List(FolderFileKind kind, std::size_t limit = 500) const;

 private:
  std::optional<FolderFile> Locate(std::string_view name, FolderFileKind kind, std::string* why) const;
  std::filesystem::path folder_;
  HeldFolder held_;
};
