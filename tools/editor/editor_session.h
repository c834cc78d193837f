#pragma once
// One map being edited: the loaded module and map, its panel open headless for the editor's whole life, and the
// history of the user's edits. Every edit is the host's user edit of a panel control, so the parameter map, the
// map's dialog procedure and its reactions run as in the host; the page only shows what the panel's windows
// hold. Calls are taken one at a time (two tabs may send edits at once), and nothing edits the map while a
// preview shades it.

#include <cstdint>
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

struct EditorSettings {
  MapSetupOptions setup;
  std::string backgroundPath, foregroundPath, foregroundBPath;
  int previewWidth = 1024;   // the box the preview is fitted into
  int previewHeight = 1024;
  int threads = 1;
  std::filesystem::path folder;  // files of the page's requests stay inside it
  std::filesystem::path toolPath;  // the huewright program that exports LUTs; empty: this program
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

  // Saves the map as a scene file at a path already checked by Files(); throws ToolError.
  void SaveScene(const std::filesystem::path& path);
  // The settings that differ from a new map's, as a grade file for --settings; throws ToolError.
  void SaveGrade(const std::filesystem::path& path);
  // The grade as a 3D LUT file (.cube or .clf), made by the tool's own lut command from the current map;
  // throws ToolError with that command's error.
  void ExportLut(const std::filesystem::path& path);
  // With edits made since the last save: writes an autosave scene beside the background (or in the folder) and
  // returns its path; nullopt when nothing is unsaved.
  std::optional<std::filesystem::path> AutosaveIfUnsaved();

 private:
  struct Snapshot;
  Snapshot Capture();
  void Restore(const Snapshot& snapshot);
  bool ApplyEdit(const UserEdit& edit, std::string* why);
  std::string StateJsonLocked();
  void Changed();

  std::mutex mutex_;
  EditorSettings settings_;
  FolderFiles files_;
  PreparedMap prepared_;
  std::unique_ptr<PanelSession> panel_;
  std::vector<Snapshot> undo_, redo_;
  std::string lastGesture_;
  std::uint64_t generation_ = 1;
  std::uint64_t savedGeneration_ = 1;
  int previewWidth_ = 0, previewHeight_ = 0;
  // The picture each map input holds, by parameter, so undo can give an input its picture back.
  std::map<ParamID, std::shared_ptr<const RgbaImage>> inputPictures_;
};
