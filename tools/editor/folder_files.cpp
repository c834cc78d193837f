/*
 * Turns a name sent by the page into an open folder plus one last component, so that what follows
 * starts from a descriptor instead of a path. Reading and writing both go through Locate, which
 * tests the text of the name before it touches the disk. Reading then opens the file, while
 * writing looks at what already stands under the name. List walks the tree by itself, and its
 * names are relative to the same held folder that the constructor opens.
 */
#include "tools/editor/folder_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "tools/common/json_writer.h"
#include "tools/common/tool_error.h"

namespace fs = std::filesystem;

namespace {

// Counts the whole relative name, slashes included, not one component.
constexpr std::size_t kMaxNameBytes = 512;
// The editor's folder is depth 0, so a/b/c/x.png is listed and a/b/c/d/x.png is not. Locate does
// not apply this limit.
constexpr int kMaxListDepth = 4;

// Expects a single component: with a path, a dot in a folder's name could be taken for the start
// of the ending.
std::string LowerExtension(std::string_view name) {
  const auto dot = name.find_last_of('.');
  // A dot in first place marks a hidden name, not an ending, so ".png" gives "" and matches no
  // kind, while "a.b.PNG" gives ".png".
  if (dot == std::string_view::npos || dot == 0) return std::string();
  std::string extension(name.substr(dot));
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return extension;
}

bool HasExtensionOf(std::string_view name, FolderFileKind kind) {
  const auto& accepted = ExtensionsOf(kind);
  return std::find(accepted.begin(), accepted.end(), LowerExtension(name)) != accepted.end();
}

}  // namespace

const std::vector<std::string>& ExtensionsOf(FolderFileKind kind) {
  // Static, because callers get a reference that must outlive the call.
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

OpenedFile::~OpenedFile() {
  if (descriptor_ >= 0) close(descriptor_);
}

FolderFiles::FolderFiles(const fs::path& folder) : folder_(fs::canonical(fs::absolute(folder))) {
  std::string reason;
  held_ = HeldFolder::Open(folder_.string(), &reason);
  if (!held_.Valid()) throw Failure("the editor cannot hold its folder: " + reason, "start it in a folder you can read");
}

// Success does not mean that the file exists: its parent folder is opened, but the last component
// is not looked up here.
std::optional<FolderFile> FolderFiles::Locate(std::string_view name, FolderFileKind kind, std::string* why) const {
  auto refuse = [why](const std::string& reason) -> std::optional<FolderFile> {
    if (why != nullptr) *why = reason;
    return std::nullopt;
  };
  if (name.empty() || name.size() > kMaxNameBytes) return refuse("give a file name inside the editor's folder");
  // A NUL would end the name early in C calls such as fstatat, so the name tested and the name
  // used could differ.
  if (name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos) {
    return refuse("the name holds a character a file name here may not");
  }
  if (name.front() == '/') return refuse("absolute paths are refused: give a name inside the editor's folder");
  // The added slashes let one search find a component at the start, middle or end: ".." becomes
  // "/../" and is caught, while "a..b" becomes "/a..b/" and passes. A trailing slash, as in "a/",
  // shows up as "//".
  const std::string framed = "/" + std::string(name) + "/";
  if (framed.find("/../") != std::string::npos || framed.find("/./") != std::string::npos ||
      framed.find("//") != std::string::npos) {
    return refuse("\"..\" and \".\" are refused: give a name inside the editor's folder");
  }
  const auto slash = name.find_last_of('/');
  FolderFile file;
  file.relative = std::string(name);
  file.name = std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
  if (!HasExtensionOf(file.name, kind)) return refuse("that kind of file is not allowed here");
  std::string reason;
  file.folder = slash == std::string_view::npos ? held_.Duplicate() : held_.OpenBeneath(std::string(name.substr(0, slash)), &reason);
  // Duplicate reports no reason, so its failure gets the general text.
  if (!file.folder.Valid()) return refuse(reason.empty() ? "its folder cannot be opened" : reason);
  return file;
}

std::optional<FolderFile> FolderFiles::ResolveForWriting(std::string_view name, FolderFileKind kind,
                                                         std::string* why) const {
  auto file = Locate(name, kind, why);
  if (!file) return std::nullopt;
  struct stat info {};
  // A name that does not exist makes fstatat fail and is accepted, since a new file may be
  // written. Without AT_SYMLINK_NOFOLLOW a link would be reported as its target and S_ISLNK could
  // not be true.
  if (fstatat(file->folder.Descriptor(), file->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    const char* reason = S_ISLNK(info.st_mode) ? "the name is a symbolic link"
                         : !S_ISREG(info.st_mode) ? "the name is not a regular file"
                                                  : nullptr;
    if (reason != nullptr) {
      if (why != nullptr) *why = reason;
      return std::nullopt;
    }
  }
  return file;
}

std::optional<OpenedFile> FolderFiles::OpenForReading(std::string_view name, FolderFileKind kind, std::string* why) const {
  auto file = Locate(name, kind, why);
  if (!file) return std::nullopt;
  const int descriptor = file->folder.OpenFileForReading(file->name, why);
  if (descriptor < 0) return std::nullopt;
  // The descriptor now belongs to the OpenedFile, which closes it when destroyed.
  return OpenedFile(descriptor);
}

std::vector<std::string> FolderFiles::List(FolderFileKind kind, std::size_t limit) const {
  std::vector<std::string> names;
  // Each sub-folder is opened from its parent's descriptor without following links, so a folder swapped for a
  // link while we walk is not entered.
  std::function<void(int, const std::string&, int)> walk = [&](int folder, const std::string& prefix, int depth) {
    const int own = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return;
    DIR* directory = fdopendir(own);
    if (directory == nullptr) {
      // A failed fdopendir has not taken the descriptor, so it is closed by hand; after success
      // closedir does that.
      close(own);
      return;
    }
    // The whole walk shares one limit, which cuts in the order readdir gives, before the names are
    // sorted.
    while (names.size() < limit) {
      const dirent* entry = readdir(directory);
      if (entry == nullptr) break;
      const std::string name = entry->d_name;
      // Following ".." would lead the walk out of the folder, and "." would list the same one
      // again.
      if (name == "." || name == ".." || !IsUtf8(name)) continue;
      struct stat info {};
      // The entry itself is examined, so a link is neither a regular file nor a folder below and
      // is passed over.
      if (fstatat(dirfd(directory), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISREG(info.st_mode) && HasExtensionOf(name, kind)) {
        names.push_back(prefix + name);
      } else if (S_ISDIR(info.st_mode) && depth + 1 < kMaxListDepth) {
        const int sub = openat(dirfd(directory), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) continue;
        walk(sub, prefix + name + "/", depth + 1);
        close(sub);
      }
    }
    closedir(directory);
  };
  walk(held_.Descriptor(), "", 0);
  // Plain byte order: "Z.png" comes before "a.png".
  std::sort(names.begin(), names.end());
  return names;
}
