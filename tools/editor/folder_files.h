#pragma once
// The only files the editor reads or writes: inside the folder it was started in (named relative to it, no "..",
// no absolute paths, nothing that a symbolic link leads out of), and only pictures, scenes, grades and LUTs.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class FolderFileKind { image, scene, settings, lut };

// The file name endings each kind accepts, lower case with the dot.
const std::vector<std::string>& ExtensionsOf(FolderFileKind kind);

class FolderFiles {
 public:
  // `folder` must exist; it is made absolute and canonical.
  explicit FolderFiles(const std::filesystem::path& folder);

  const std::filesystem::path& Folder() const { return folder_; }

  // The file `name` stands for, or nullopt with the reason in *why. For reading the file must exist as a regular
  // file; for writing its folder must exist inside ours and the name must not be a symbolic link or a folder.
  std::optional<std::filesystem::path> Resolve(std::string_view name, FolderFileKind kind, bool forWriting,
                                               std::string* why) const;

  // The names (relative, '/'-separated, sorted) of the readable files of a kind in the folder and its
  // sub-folders, at most `limit` of them, never following links out.
  std::vector<std::string> List(FolderFileKind kind, std::size_t limit = 500) const;

  // The name of `path` relative to the folder, or nullopt when it is outside.
  std::optional<std::string> RelativeName(const std::filesystem::path& path) const;

 private:
  bool Inside(const std::filesystem::path& canonical) const;
  std::filesystem::path folder_;
};
