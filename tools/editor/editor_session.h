#pragma once
// One map being edited: the loaded module and map, its panel open headless for the editor's whole life, and the
// history of the user's edits. Every edit is the host's user edit of a panel control, so the parameter map, the
// map's dialog procedure and its reactions run as in the host; the page only shows what the panel's windows
// hold. Calls are taken one at a time (two tabs may send edits at once), and nothing edits the map while a
// preview shades it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/commands.h"
#include "tools/editor/folder_files.h"
#include "tools/map_setup.h"
#include "tools/rgba_image.h"

class PanelSession;
class Texmap;

// 8192 x 8192 pixels, 1 GiB as float RGBA.
inline constexpr long long kDefaultMaxPicturePixels = 8192LL * 8192LL;
// The undo history keeps at most this many steps, and at most this many bytes of pictures that the current state
// no longer holds; the oldest steps go first.
inline constexpr std::size_t kMaxUndoSteps = 1000;
inline constexpr std::size_t kMaxHistoryPictureBytes = std::size_t{1} << 30;

struct EditorSettings {
  MapSetupOptions setup;
  std::string backgroundPath, foregroundPath, foregroundBPath;
  int previewWidth = 1024;   // the box the preview is fitted into
  int previewHeight = 1024;
  int threads = 1;
  std::filesystem::path folder;  // files of the page's requests stay inside it
  std::filesystem::path toolPath;  // the huewright program that exports LUTs; empty: this program
  long long maxPicturePixels = kDefaultMaxPicturePixels;  // larger pictures are refused
  std::size_t maxHistoryPictureBytes = kMaxHistoryPictureBytes;
};

// A user's edit of one control of the panel, as the page sends it.
struct UserEdit {
  int control = 0;
  std::string action;  // "number", "color", "list", "check", "map"
  std::string value;   // a number, "r,g,b[,a]", an item index, 0 or 1, a picture's name in the folder ("" for none)
  std::string gesture; // edits of one drag share it and undo together
};

// The graded picture, the background as the map receives it, or one of the tool's views of the grade.
enum class PreviewView { graded, before, ranges, split, difference };

struct Preview {
  int width = 0;
  int height = 0;
  std::uint64_t generation = 0;
  std::string rgba;  // 8 bits a channel, as an 8-bit picture file of the render holds it, rows top to bottom
  double seconds = 0.0;
};

class EditorSession {
 public:
  // Throws ToolError as the render command does for bad options and files.
  explicit EditorSession(const EditorSettings& settings);
  ~EditorSession();
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  const FolderFiles& Files() const { return files_; }

  std::string LayoutJson();
  // Every control's state, read back from the panel, with the generation and the history's state.
  std::string StateJson();

  // False with the reason when the panel offers no such edit (unknown control, wrong kind, bad value).
  bool Edit(const UserEdit& edit, std::string* why);
  bool Undo();
  bool Redo();

  // The preview of the current settings; nullopt when `generation` is older than the current one (a newer edit
  // has come in: the caller asks again for that one).
  std::optional<Preview> RenderPreview(PreviewView view, std::uint64_t generation);

  // Saves the map as a scene file (pictures that lie in the editor's folder by their names) into a file given by
  // Files(); throws ToolError.
  void SaveScene(const FolderFile& file);
  // The settings that differ from a new map's, as a grade file for --settings; throws ToolError.
  void SaveGrade(const FolderFile& file);
  // The grade as a 3D LUT file (.cube or .clf), made by the tool's own lut command from the current map;
  // throws ToolError with that command's error.
  void ExportLut(const FolderFile& file);
  // With edits made since the last save: writes an autosave scene under a name of its own beside the background
  // (or in the folder), or in the user's state folder when that one cannot be written, and returns where, with
  // why it is not the first place when it is not; nullopt when nothing is unsaved. Throws ToolError when no
  // place takes it.
  struct Autosave {
    std::filesystem::path path;
    std::string fallbackReason;
  };
  std::optional<Autosave> AutosaveIfUnsaved();

  // The bytes of distinct pictures the map and the undo history hold.
  std::size_t PictureBytesHeld();

 private:
  struct Snapshot;
  struct Picture;
  Snapshot Capture();
  void Restore(const Snapshot& snapshot);
  bool ApplyEdit(const UserEdit& edit, std::string* why);
  std::string StateJsonLocked();
  void Changed();
  void TrimHistory();
  std::shared_ptr<const Picture> ReadPicture(const std::string& name, std::string* why);
  std::shared_ptr<const Picture> HeldPictureLike(const Picture& wanted);
  Texmap* SubMapOf(const Picture& picture);

  std::mutex mutex_;
  EditorSettings settings_;
  FolderFiles files_;
  PreparedMap prepared_;
  std::unique_ptr<PanelSession> panel_;
  std::deque<Snapshot> undo_, redo_;
  std::string lastGesture_;
  std::uint64_t generation_ = 1;
  std::uint64_t savedGeneration_ = 1;
  int previewWidth_ = 0, previewHeight_ = 0;
  // The picture each map input holds, by parameter, so undo can give an input its picture back.
  std::map<ParamID, std::shared_ptr<const Picture>> inputPictures_;
};
