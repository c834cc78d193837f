#include "tools/editor/folder_files.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxNameBytes = 512;
constexpr int kMaxListDepth = 4;

std::string LowerExtension(const fs::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return extension;
}

bool HasExtensionOf(const fs::path& path, FolderFileKind kind) {
  const auto& accepted = ExtensionsOf(kind);
  return std::find(accepted.begin(), accepted.end(), LowerExtension(path)) != accepted.end();
}

}  // namespace

const std::vector<std::string>& ExtensionsOf(FolderFileKind kind) {
  static const std::vector<std::string> images = {".png", ".jpg", ".jpeg", ".tif", ".tiff", ".exr"};
  static const std::vector<std::string> scenes = {".hws"};
  static const std::vector<std::string> settings = {".grade"};
  static const std::vector<std::string> luts = {".cube", ".clf"};
  switch (kind) {
    case FolderFileKind::image: return images;
    case FolderFileKind::scene: return scenes;
    case FolderFileKind::settings: return settings;
    case FolderFileKind::lut: return luts;
  }
  return images;
}

FolderFiles::FolderFiles(const fs::path& folder) : folder_(fs::canonical(fs::absolute(folder))) {}

bool FolderFiles::Inside(const fs::path& canonical) const {
  auto folderPart = folder_.begin();
  auto pathPart = canonical.begin();
  for (; folderPart != folder_.end(); ++folderPart, ++pathPart) {
    if (pathPart == canonical.end() || *pathPart != *folderPart) return false;
  }
  return true;
}

std::optional<std::string> FolderFiles::RelativeName(const fs::path& path) const {
  std::error_code error;
  const fs::path canonical = fs::weakly_canonical(fs::absolute(path), error);
  if (error || !Inside(canonical)) return std::nullopt;
  return canonical.lexically_relative(folder_).generic_string();
}

std::optional<fs::path> FolderFiles::Resolve(std::string_view name, FolderFileKind kind, bool forWriting,
                                             std::string* why) const {
  auto refuse = [why](const char* reason) -> std::optional<fs::path> {
    if (why != nullptr) *why = reason;
    return std::nullopt;
  };
  if (name.empty() || name.size() > kMaxNameBytes) return refuse("give a file name inside the editor's folder");
  if (name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos) {
    return refuse("the name holds a character a file name here may not");
  }
  const fs::path relative(name);
  if (relative.is_absolute() || name.front() == '/') return refuse("absolute paths are refused: give a name inside the editor's folder");
  for (const fs::path& part : relative) {
    if (part == ".." || part == ".") return refuse("\"..\" and \".\" are refused: give a name inside the editor's folder");
  }
  if (!HasExtensionOf(relative, kind)) return refuse("that kind of file is not allowed here");

  std::error_code error;
  const fs::path joined = folder_ / relative;
  if (!forWriting) {
    const fs::path canonical = fs::canonical(joined, error);
    if (error) return refuse("no such file");
    if (!Inside(canonical)) return refuse("the name leads out of the editor's folder");
    if (!fs::is_regular_file(canonical, error)) return refuse("not a regular file");
    return canonical;
  }
  const fs::path parent = fs::canonical(joined.parent_path(), error);
  if (error) return refuse("its folder does not exist");
  if (!Inside(parent)) return refuse("the name leads out of the editor's folder");
  const fs::path target = parent / joined.filename();
  const fs::file_status status = fs::symlink_status(target, error);
  if (fs::is_symlink(status)) return refuse("the name is a symbolic link");
  if (fs::exists(status) && !fs::is_regular_file(status)) return refuse("the name is not a regular file");
  return target;
}

std::vector<std::string> FolderFiles::List(FolderFileKind kind, std::size_t limit) const {
  std::vector<std::string> names;
  std::error_code error;
  fs::recursive_directory_iterator it(folder_, fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::recursive_directory_iterator() && names.size() < limit; it.increment(error)) {
    if (it.depth() >= kMaxListDepth) it.disable_recursion_pending();
    std::error_code entryError;
    if (!it->is_regular_file(entryError) || !HasExtensionOf(it->path(), kind)) continue;
    const fs::path canonical = fs::canonical(it->path(), entryError);
    if (entryError || !Inside(canonical)) continue;
    names.push_back(it->path().lexically_relative(folder_).generic_string());
  }
  std::sort(names.begin(), names.end());
  return names;
}
