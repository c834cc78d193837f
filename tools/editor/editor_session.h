#pragma once
// One map being edited: the loaded module and map, its panel open headless for the editor's whole life, and the
// history of the user's edits. Every edit is the host's user edit of a panel control, so the parameter map, the
// map's dialog procedure and its reactions run as in the host; the page only shows what the panel's windows
// hold. Calls are taken one at a time (two tabs may send edits at once), and nothing edits the map while a
// preview shades it.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/editor/folder_files.h"
#include "tools/editor/preview_picture.h"
#include "tools/images/color_choice.h"
#include "tools/images/rgba_image.h"
#include "tools/session/map_setup.h"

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
  int previewWidth = 4096;   // the largest preview a request gets
  int previewHeight = 4096;
  int threads = 1;
  std::filesystem::path folder;  // files of the page's requests stay inside it
  std::filesystem::path toolPath;  // the huewright program that exports LUTs; empty: this program
  long long maxPicturePixels = kDefaultMaxPicturePixels;  // larger pictures are refused
  std::size_t maxHistoryPictureBytes = kMaxHistoryPictureBytes;
  // As render takes them: the grading space the pictures are converted into, the space the preview's values are
  // converted into after the map, and the colour config (empty: $OCIO, else the built-in one).
  std::string colorSpaceIn, colorSpaceOut, colorConfigPath;
};

// A user's edit of one control of the panel, as the page sends it.
struct UserEdit {
  int control = 0;
  std::string action;  // "number", "color", "list", "check", "map"
  std::string value;   // a number, "r,g,b[,a]", an item index, 0 or 1, a picture's name in the folder ("" for none)
  std::string gesture; // edits of one drag share it and undo together
  bool autoKey = false; // the page's auto-key switch: an edit of an animatable parameter sets a key at the time
};

// The page shows the scene's time in frames of this many ticks (30 a second, the host's default).
inline constexpr int kEditorTicksPerFrame = 160;
// The time slider reaches this far either side of 0: ten hours.
inline constexpr TimeValue kMaxEditorTime = 4800 * 3600 * 10;

// The graded picture, the background as the map receives it, or one of the tool's views of the grade.
enum class PreviewView { graded, before, ranges, split, difference };

// What the page asks to see: a view of the grade, a region of the picture fitted into its canvas, and how the
// viewer shows the values (never part of the grade).
struct PreviewRequest {
  PreviewView view = PreviewView::graded;
  float differenceGain = 4.0f;
  std::optional<PictureRegion> region;  // picture pixels; none: the whole picture
  int width = 0, height = 0;            // the canvas; 0: the --preview box
  bool draft = false;                   // during a drag: a picture shaded at a reduced size is good enough
  std::string display, displayView;     // empty display: values as stored; "default": the picture's default
  float exposureStops = 0.0f;
  float gamma = 1.0f;
  bool markClipping = false;
  bool values = false;  // the reduced values as float RGBA instead of the viewer's bytes
};

struct Preview {
  int width = 0;
  int height = 0;
  PictureRegion region;  // of the picture, in its pixels
  std::uint64_t generation = 0;
  bool draft = false;
  std::string rgba;  // 8 bits a channel as an 8-bit file holds the shown values, or float RGBA; rows top to bottom
  ClipCounts clips;
  double seconds = 0.0;
};

// A picture pixel's values before and after the grade (after the output conversion), as the render has them.
struct PixelReadout {
  float before[4] = {}, after[4] = {};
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
  // `note`, when given, gets what the edit did beyond setting a value (the keys it set), or "".
  bool Edit(const UserEdit& edit, std::string* why, std::string* note = nullptr);
  // The scene's time: the panel then shows, and the preview shades, the map at it. Not an edit of the map.
  bool SetTime(TimeValue t, std::string* why);
  bool Undo();
  bool Redo();

  // The preview of the newest settings (the generation it shows is in it). Throws ToolError when the viewer's
  // display cannot show the picture's colour space.
  Preview RenderPreview(const PreviewRequest& request);
  // Nullopt outside the picture.
  std::optional<PixelReadout> ReadPixel(int x, int y);

  // Saves the map as a scene file (pictures that lie in the editor's folder by their names) into a file given by
  // Files(); throws ToolError.
  void SaveScene(const FolderFile& file);
  // What a saved scene cannot hold (the colour-space options, which are not part of the map) and the render
  // command that gives them back for `sceneName`; "" when the editor was started with none.
  std::string SceneOmissionsNote(const std::string& sceneName) const;
  // The settings that differ from a new map's, as a grade file for --settings; throws ToolError.
  void SaveGrade(const FolderFile& file);
  // The grade as a 3D LUT file (.cube or .clf), made by the tool's own lut command from the current map;
  // throws ToolError with that command's error. Other calls are answered while that command runs, and the LUT is
  // the map as it was when this call began.
  void ExportLut(const FolderFile& file);
  // Ends the lut commands that exports are running (their exports fail and write nothing) and refuses new ones,
  // so the editor stops at once and leaves no program behind writing into its folder. From any thread.
  void StopExports();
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
  struct Rendered;
  std::vector<float> KeptPixels(std::size_t floats);
  const RgbaImage& RenderedPicture(PreviewView view, float differenceGain, int reduction);
  const ColorConversion* ViewerConversion(const PreviewRequest& request);
  std::string ViewerJson() const;
  std::string InputsJson() const;
  std::string AnimationJson();
  std::string KeyNote(const Snapshot& before);
  // Runs the lut command to its end, its output into `messages`; false when it cannot be started.
  bool RunLutCommand(const std::vector<char*>& argv, const std::filesystem::path& messages, int* status);
  bool ExportsStopped();

  std::mutex mutex_;
  // The lut commands running, apart from mutex_, which an export does not hold while one runs.
  std::mutex exportsMutex_;
  std::set<pid_t> exports_;
  bool exportsStopped_ = false;
  EditorSettings settings_;
  FolderFiles files_;
  PreparedMap prepared_;
  std::unique_ptr<PanelSession> panel_;
  std::deque<Snapshot> undo_, redo_;
  std::string lastGesture_;
  std::uint64_t generation_ = 1;
  std::uint64_t savedGeneration_ = 1;
  std::uint64_t picturesVersion_ = 1;  // changes whenever a map input's picture does, so the page's caches know
  std::filesystem::path lastScene_;  // the last scene saved, for the notes of an exported LUT
  int previewWidth_ = 0, previewHeight_ = 0;
  int pictureWidth_ = 0, pictureHeight_ = 0;
  std::unique_ptr<ColorChoice> color_;
  ColorConversion toOutput_;
  std::string sourceSpace_;  // the background's colour space as its file states it, before any conversion
  std::string outputSpace_;  // what the preview's values are in (the render's output tag); may be empty
  bool floatPicture_ = false;
  std::unique_ptr<ColorSpaces> viewerSpaces_;  // null when the colour config cannot be read
  std::string viewerProblem_;
  std::map<std::string, ColorConversion> displayConversions_;
  // The last pictures shaded, newest last, so viewer changes and readouts need no new render.
  std::vector<std::unique_ptr<Rendered>> rendered_;
  std::vector<float> spare_;  // the memory of a picture let go, for the next one of its size
  // The picture each map input holds, by parameter, so undo can give an input its picture back.
  std::map<ParamID, std::shared_ptr<const Picture>> inputPictures_;
  std::map<ParamID, std::string> inputFiles_;  // and the file it came from, for the page
};
