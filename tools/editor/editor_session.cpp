#include "tools/editor/editor_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include <OpenImageIO/imageio.h>

#include "sdk/exclusive_file.h"
#include "sdk/panel_user_edits.h"
#include "sdk/param_block.h"
#include "sdk/param_map.h"
#include "sdk/stand_in_texmaps.h"
#include "sdk/texmap.h"
#include "tools/common/atomic_output_file.h"
#include "tools/common/json_writer.h"
#include "tools/common/tool_error.h"
#include "tools/common/value_text.h"
#include "tools/editor/panel_json.h"
#include "tools/grade/parameter_catalog.h"
#include "tools/images/image_file_texmap.h"
#include "tools/images/image_files.h"
#include "tools/images/image_submap.h"
#include "tools/render/parallel_shading.h"
#include "tools/render/render_frame.h"
#include "tools/render/render_views.h"
#include "tools/render/test_chart.h"
#include "tools/session/panel_session.h"
#include "tools/session/parameter_assignment.h"
#include "tools/session/plugin_session.h"
#include "tools/session/settings_file.h"

namespace fs = std::filesystem;

namespace {

bool IsClass(HWND window, const char* className) {
  return window != nullptr && strcasecmp(window->className.c_str(), className) == 0;
}

// The parameter whose panel control this is, through the catalog; nullptr for a control bound to none.
const ParameterInfo* ParameterOfControl(const ParameterCatalog& catalog, int control) {
  for (const ParameterInfo& parameter : catalog.All()) {
    if (parameter.def == nullptr) continue;
    const auto& ids = parameter.def->controlIds;
    if (std::find(ids.begin(), ids.end(), control) != ids.end()) return &parameter;
  }
  return nullptr;
}

// The largest size of the picture's shape inside the box, never larger than the picture.
std::pair<int, int> FittedSize(int width, int height, int boxWidth, int boxHeight) {
  if (width <= boxWidth && height <= boxHeight) return {width, height};
  const double scale = std::min(static_cast<double>(boxWidth) / width, static_cast<double>(boxHeight) / height);
  return {std::max(1, static_cast<int>(std::lround(width * scale))), std::max(1, static_cast<int>(std::lround(height * scale)))};
}

}  // namespace

// A picture a map input holds: its pixels, shared by the sub-map and every state of the history that holds it,
// and, for a picture of the editor's folder, its file (so a saved scene names it) and what identified that file.
struct EditorSession::Picture {
  int width = 0;
  int height = 0;
  std::shared_ptr<const std::vector<float>> pixels;
  std::string file;    // absolute; empty when the picture is held as pixels only
  std::string source;  // the file it was read from, with what identified it then
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modifiedNanoseconds = 0;

  std::size_t Bytes() const { return pixels != nullptr ? pixels->size() * sizeof(float) : 0; }
};

// The values of every parameter a user can change, and the picture each map input holds.
struct EditorSession::Snapshot {
  struct Value {
    ParamID id = 0;
    ParameterKind kind = ParameterKind::other;
    float floatValue = 0.0f;
    int intValue = 0;
    Color colorValue;
    std::shared_ptr<const Picture> image;
    std::string file;  // the picture's file name as the user gave it
    // An animatable parameter's stored value with its keys, which undo gives back whole.
    std::optional<IParamBlock2::StoredValue> stored;
  };
  std::vector<Value> values;
};

namespace {

// The size of the picture in an open file, from its header alone.
std::optional<std::pair<int, int>> PictureSize(const std::string& path) {
  auto input = OIIO::ImageInput::open(path);
  if (!input) {
    OIIO::geterror();
    return std::nullopt;
  }
  const std::pair<int, int> size{input->spec().width, input->spec().height};
  input->close();
  return size;
}

std::string MegapixelText(long long pixels) {
  const long long tenths = (pixels + 50000) / 100000;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

bool SameKeys(const std::vector<IParamBlock2::Key>& a, const std::vector<IParamBlock2::Key>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const IParamBlock2::Key& x, const IParamBlock2::Key& y) {
    return x.time == y.time && x.v[0] == y.v[0] && x.v[1] == y.v[1] && x.v[2] == y.v[2];
  });
}

const std::vector<IParamBlock2::Key>* KeysOf(IParamBlock2& block, const ParameterInfo& parameter) {
  if (!parameter.animatable) return nullptr;
  const IParamBlock2::StoredValue* stored = block.GetStoredValue(parameter.id);
  return stored != nullptr ? &stored->keys : nullptr;
}

// A word a shell reads back as it is: quoted unless plain.
std::string ShellWord(const std::string& word) {
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || (c != '\0' && std::strchr("-_./+:=,@%", c) != nullptr);
  });
  if (plain) return word;
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// "frame 12", or "frame 12.5" for a time between frames.
std::string FrameText(TimeValue t) {
  const long long whole = t / kEditorTicksPerFrame, rest = t % kEditorTicksPerFrame;
  if (rest == 0) return "frame " + std::to_string(whole);
  char text[48];
  std::snprintf(text, sizeof text, "frame %.2f", static_cast<double>(t) / kEditorTicksPerFrame);
  return text;
}

// Animation on for one scope, as the host's auto-key button turns it on, and back as it was.
class AnimationOnFor {
 public:
  AnimationOnFor() : wasAnimating_(Animating() != FALSE) { AnimateOn(); }
  ~AnimationOnFor() {
    if (!wasAnimating_) AnimateOff();
  }
  AnimationOnFor(const AnimationOnFor&) = delete;
  AnimationOnFor& operator=(const AnimationOnFor&) = delete;

 private:
  bool wasAnimating_;
};

bool Inside(const fs::path& folder, const fs::path& path) {
  auto folderPart = folder.begin();
  auto pathPart = path.begin();
  for (; folderPart != folder.end(); ++folderPart, ++pathPart) {
    if (pathPart == path.end() || *pathPart != *folderPart) return false;
  }
  return true;
}

}  // namespace

EditorSession::EditorSession(const EditorSettings& settings) : settings_(settings), files_(settings.folder) {
  color_ = std::make_unique<ColorChoice>(settings_.colorSpaceIn, settings_.colorSpaceOut, settings_.colorConfigPath);
  prepared_ = PrepareMap(settings_.setup);
  Texmap& map = prepared_.session->Map();
  // Pictures above the limit are refused before their pixels are read.
  for (const std::string* path : {&settings_.backgroundPath, &settings_.foregroundPath, &settings_.foregroundBPath}) {
    if (path->empty()) continue;
    if (const auto size = PictureSize(*path)) {
      const long long pixels = static_cast<long long>(size->first) * size->second;
      if (pixels > settings_.maxPicturePixels) {
        throw UsageError("picture \"" + *path + "\" has " + MegapixelText(pixels) +
                             " megapixels, more than the editor takes (" + MegapixelText(settings_.maxPicturePixels) + ")",
                         "give a smaller picture, or raise --max-megapixels");
      }
    }
  }
  // The pictures reach the map as they reach it in a render with the same options.
  FrameInputs inputs;
  inputs.background.path = settings_.backgroundPath;
  inputs.foreground = {settings_.foregroundPath, "", "--foreground-layer"};
  inputs.foregroundB = {settings_.foregroundBPath, "", "--foreground-b-layer"};
  const FrameSource source = InstallInputImages(map, inputs, color_.get(), settings_.threads);
  // The space the background's file states, which the pictures are converted from: what an exported LUT takes in.
  sourceSpace_ = source.traits.colorSpace;
  if (!settings_.colorSpaceIn.empty()) {
    sourceSpace_ = settings_.backgroundPath.empty() ? settings_.colorSpaceIn
                                                    : ReadPictureTraits(settings_.backgroundPath, "background image").colorSpace;
  }
  // A picture of the editor's folder is named by a saved scene, not held in it (unless it was converted into
  // another grading space, which a scene naming the file would not repeat). The pixels stay shared.
  if (settings_.colorSpaceIn.empty()) {
    const std::string* paths[] = {&settings_.backgroundPath, &settings_.foregroundPath, &settings_.foregroundBPath};
    for (int slot = 0; slot < 3; ++slot) {
      if (paths[slot]->empty()) continue;
      std::error_code error;
      const fs::path absolute = fs::weakly_canonical(fs::absolute(*paths[slot]), error);
      auto* held = dynamic_cast<ImageTexmap*>(map.GetSubTexmap(slot));
      if (error || held == nullptr || !Inside(files_.Folder(), absolute)) continue;
      map.SetSubTexmap(slot, MakeSharedImageSubMap(held->Width(), held->Height(), held->SharedPixels(),
                                                   "picture \"" + *paths[slot] + "\"", absolute.string()));
    }
  }
  // Without a picture of the user's the test chart is the background, as in a render.
  if (map.GetSubTexmap(0) == nullptr) InstallImage(map, 0, MakeTestChart(kTestChartWidth, kTestChartHeight), "the test chart");
  toOutput_ = color_->ToOutputSpace(source.traits.colorSpace, outputSpace_);
  floatPicture_ = source.traits.depth == SampleDepth::half || source.traits.depth == SampleDepth::float32;

  auto* background = dynamic_cast<ImageTexmap*>(map.GetSubTexmap(0));
  pictureWidth_ = background != nullptr && background->Width() > 0 ? background->Width() : kTestChartWidth;
  pictureHeight_ = background != nullptr && background->Height() > 0 ? background->Height() : kTestChartHeight;
  std::tie(previewWidth_, previewHeight_) = FittedSize(pictureWidth_, pictureHeight_, settings_.previewWidth, settings_.previewHeight);

  // The viewer reads the same config; one it cannot read leaves it showing values as stored.
  try {
    viewerSpaces_ = std::make_unique<ColorSpaces>(settings_.colorConfigPath);
  } catch (const ToolError& error) {
    viewerProblem_ = error.what();
  }

  IParamBlock2& block = prepared_.session->Block();
  const std::string* givenFiles[] = {&settings_.backgroundPath, &settings_.foregroundPath, &settings_.foregroundBPath};
  for (const ParameterInfo& parameter : prepared_.catalog->All()) {
    if (parameter.kind != ParameterKind::map) continue;
    const int slot = parameter.def != nullptr ? parameter.def->subTexmapNumber : -1;
    if (slot >= 0 && slot < 3 && !givenFiles[slot]->empty()) inputFiles_[parameter.id] = fs::path(*givenFiles[slot]).filename().string();
    if (auto* image = dynamic_cast<ImageTexmap*>(block.GetTexmap(parameter.id, prepared_.time))) {
      auto picture = std::make_shared<Picture>();
      picture->width = image->Width();
      picture->height = image->Height();
      picture->pixels = image->SharedPixels();
      if (auto* named = dynamic_cast<ImageFileTexmap*>(image)) picture->file = named->File();
      inputPictures_[parameter.id] = std::move(picture);
    }
  }
  panel_ = std::make_unique<PanelSession>(map, prepared_.time);
  if (panel_->Rollout() == nullptr) throw Failure("the map offers no panel to edit", "use a module whose map has a parameter panel");
}

EditorSession::~EditorSession() {
  panel_.reset();
}

std::string EditorSession::LayoutJson() {
  std::lock_guard lock(mutex_);
  std::string layout = PanelLayoutJson(*panel_->Rollout(), prepared_.session->ModuleInstance());
  layout.pop_back();
  return layout + ",\"preview\":{\"width\":" + std::to_string(previewWidth_) + ",\"height\":" +
         std::to_string(previewHeight_) + "},\"picture\":{\"width\":" + std::to_string(pictureWidth_) +
         ",\"height\":" + std::to_string(pictureHeight_) + "},\"viewer\":" + ViewerJson() + "}";
}

std::string EditorSession::StateJson() {
  std::lock_guard lock(mutex_);
  return StateJsonLocked();
}

std::string EditorSession::StateJsonLocked() {
  return "{\"generation\":" + std::to_string(generation_) + ",\"pictures\":" + std::to_string(picturesVersion_) + ",\"unsaved\":" +
         (generation_ != savedGeneration_ ? "true" : "false") + ",\"canUndo\":" + (undo_.empty() ? "false" : "true") +
         ",\"canRedo\":" + (redo_.empty() ? "false" : "true") + ",\"inputs\":" + InputsJson() +
         ",\"animation\":" + AnimationJson() +
         ",\"controls\":" + PanelStateJson(*panel_->Rollout()) + "}";
}

EditorSession::Snapshot EditorSession::Capture() {
  IParamBlock2& block = prepared_.session->Block();
  const TimeValue t = prepared_.time;
  Snapshot snapshot;
  for (const ParameterInfo& parameter : prepared_.catalog->All()) {
    Snapshot::Value value;
    value.id = parameter.id;
    value.kind = parameter.kind;
    switch (parameter.kind) {
      case ParameterKind::floatNumber: value.floatValue = block.GetFloat(parameter.id, t); break;
      case ParameterKind::integer:
      case ParameterKind::list:
      case ParameterKind::boolean: value.intValue = block.GetInt(parameter.id, t); break;
      case ParameterKind::color: value.colorValue = block.GetColor(parameter.id, t); break;
      case ParameterKind::map: {
        const auto& pictures = inputPictures_;
        const auto found = pictures.find(parameter.id);
        if (found != pictures.end()) value.image = found->second;
        if (const auto file = inputFiles_.find(parameter.id); file != inputFiles_.end()) value.file = file->second;
        break;
      }
      default: continue;
    }
    if (KeysOf(block, parameter) != nullptr) value.stored = *block.GetStoredValue(parameter.id);
    snapshot.values.push_back(std::move(value));
  }
  return snapshot;
}

// Undo sets the stored values back as the host's undo does, without the panel's reactions.
void EditorSession::Restore(const Snapshot& snapshot) {
  IParamBlock2& block = prepared_.session->Block();
  const TimeValue t = prepared_.time;
  auto& pictures = inputPictures_;
  for (const Snapshot::Value& value : snapshot.values) {
    // An animated parameter (then or now) gets its keys back whole: a value set at the current time would be one
    // more key there.
    const IParamBlock2::StoredValue* now = value.stored ? block.GetStoredValue(value.id) : nullptr;
    if (now != nullptr && (!now->keys.empty() || !value.stored->keys.empty())) {
      if (!SameKeys(now->keys, value.stored->keys)) {
        block.RestoreStoredValue(value.id, *value.stored);
        block.GetDesc()->InvalidateUI(value.id);
        block.NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
      }
      continue;
    }
    switch (value.kind) {
      case ParameterKind::floatNumber:
        if (block.GetFloat(value.id, t) != value.floatValue) block.SetValue(value.id, t, value.floatValue);
        break;
      case ParameterKind::integer:
      case ParameterKind::list:
      case ParameterKind::boolean:
        if (block.GetInt(value.id, t) != value.intValue) block.SetValue(value.id, t, value.intValue);
        break;
      case ParameterKind::color: {
        const Color current = block.GetColor(value.id, t);
        if (current.r != value.colorValue.r || current.g != value.colorValue.g || current.b != value.colorValue.b) {
          block.SetValue(value.id, t, value.colorValue);
        }
        break;
      }
      case ParameterKind::map: {
        const auto found = pictures.find(value.id);
        const std::shared_ptr<const Picture> current = found != pictures.end() ? found->second : nullptr;
        if (value.file.empty()) {
          inputFiles_.erase(value.id);
        } else {
          inputFiles_[value.id] = value.file;
        }
        if (current == value.image) break;
        Texmap* subMap = value.image != nullptr ? SubMapOf(*value.image) : nullptr;
        ++picturesVersion_;
        block.SetValue(value.id, t, subMap);
        if (value.image != nullptr) {
          pictures[value.id] = value.image;
        } else {
          pictures.erase(value.id);
        }
        break;
      }
      default: break;
    }
  }
}

void EditorSession::Changed() { ++generation_; }

// The file each map button's picture came from, by the button's control ID.
std::string EditorSession::InputsJson() const {
  std::string json = "[";
  for (const ParameterInfo& parameter : prepared_.catalog->All()) {
    if (parameter.kind != ParameterKind::map || parameter.def == nullptr) continue;
    const auto file = inputFiles_.find(parameter.id);
    if (file == inputFiles_.end()) continue;
    for (const int control : parameter.def->controlIds) {
      json += (json.size() > 1 ? "," : "") + std::string("{\"control\":") + std::to_string(control) +
              ",\"file\":" + JsonString(file->second) + "}";
    }
  }
  return json + "]";
}

// The scene's time, the frame rate the page counts frames in, the span the time slider covers (every key, the
// time itself, and at least frames 0 to 100 without keys), every key's time, and the panel's controls whose
// parameter is animated, with its number of keys.
std::string EditorSession::AnimationJson() {
  IParamBlock2& block = prepared_.session->Block();
  std::set<TimeValue> times;
  std::string animated = "[";
  for (const ParameterInfo& parameter : prepared_.catalog->All()) {
    const auto* keys = KeysOf(block, parameter);
    if (keys == nullptr || keys->empty()) continue;
    for (const IParamBlock2::Key& key : *keys) times.insert(key.time);
    if (parameter.def == nullptr) continue;
    for (const int control : parameter.def->controlIds) {
      animated += (animated.size() > 1 ? "," : "") + std::string("{\"control\":") + std::to_string(control) +
                  ",\"parameter\":" + JsonString(parameter.internalName) + ",\"keys\":" + std::to_string(keys->size()) + "}";
    }
  }
  const TimeValue t = prepared_.time;
  TimeValue start = std::min<TimeValue>(0, t), end = std::max<TimeValue>(100 * kEditorTicksPerFrame, t);
  if (!times.empty()) {
    start = std::min(start, *times.begin());
    end = std::max(end, *times.rbegin());
  }
  std::string keyTimes = "[";
  for (const TimeValue time : times) keyTimes += (keyTimes.size() > 1 ? "," : "") + std::to_string(time);
  return "{\"time\":" + std::to_string(t) + ",\"ticksPerFrame\":" + std::to_string(kEditorTicksPerFrame) +
         ",\"start\":" + std::to_string(start) + ",\"end\":" + std::to_string(end) + ",\"keys\":" + keyTimes +
         "],\"animated\":" + animated + "]}";
}

// The keys an edit set or replaced, by parameter: "key set at frame 12 on gamma, tint".
std::string EditorSession::KeyNote(const Snapshot& before) {
  IParamBlock2& block = prepared_.session->Block();
  std::string names;
  for (const Snapshot::Value& value : before.values) {
    if (!value.stored) continue;
    const IParamBlock2::StoredValue* now = block.GetStoredValue(value.id);
    if (now == nullptr || SameKeys(now->keys, value.stored->keys)) continue;
    for (const ParameterInfo& parameter : prepared_.catalog->All()) {
      if (parameter.id == value.id) names += (names.empty() ? "" : ", ") + parameter.internalName;
    }
  }
  return names.empty() ? std::string() : "key set at " + FrameText(prepared_.time) + " on " + names;
}

bool EditorSession::SetTime(TimeValue t, std::string* why) {
  std::lock_guard lock(mutex_);
  if (t < -kMaxEditorTime || t > kMaxEditorTime) {
    if (why != nullptr) *why = "the time lies beyond ten hours either side of 0";
    return false;
  }
  if (t == prepared_.time) return true;
  prepared_.time = t;
  panel_->SetTime(t);
  // A new picture to shade, but nothing new to save.
  const bool saved = generation_ == savedGeneration_;
  Changed();
  if (saved) savedGeneration_ = generation_;
  lastGesture_.clear();
  return true;
}

bool EditorSession::Edit(const UserEdit& edit, std::string* why, std::string* note) {
  std::lock_guard lock(mutex_);
  if (note != nullptr) note->clear();
  Snapshot before = Capture();
  bool applied = false;
  if (edit.autoKey) {
    AnimationOnFor animating;
    applied = ApplyEdit(edit, why);
  } else {
    applied = ApplyEdit(edit, why);
  }
  if (!applied) return false;
  if (edit.autoKey && prepared_.time != 0) {
    // A parameter's first key away from frame 0 keeps its earlier value at frame 0, so the edit animates from it.
    IParamBlock2& block = prepared_.session->Block();
    for (const Snapshot::Value& value : before.values) {
      const IParamBlock2::StoredValue* now = value.stored ? block.GetStoredValue(value.id) : nullptr;
      if (now == nullptr || !value.stored->keys.empty() || now->keys.size() != 1) continue;
      IParamBlock2::StoredValue first = *now;
      const float* earlier = value.stored->f;
      first.keys.insert(first.keys.begin(), IParamBlock2::Key{0, {earlier[0], earlier[1], earlier[2]}});
      if (first.keys[1].time < 0) std::swap(first.keys[0], first.keys[1]);
      block.RestoreStoredValue(value.id, first);
      block.GetDesc()->InvalidateUI(value.id);
      block.NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }
  }
  if (note != nullptr) *note = KeyNote(before);
  // The edits of one drag undo together.
  const bool sameGesture = !edit.gesture.empty() && edit.gesture == lastGesture_ && !undo_.empty();
  if (!sameGesture) undo_.push_back(std::move(before));
  lastGesture_ = edit.gesture;
  redo_.clear();
  TrimHistory();
  Changed();
  return true;
}

// The oldest steps go while there are too many, or while the pictures only the history holds are too large.
void EditorSession::TrimHistory() {
  while (undo_.size() > kMaxUndoSteps) undo_.pop_front();
  while (!undo_.empty()) {
    std::set<const Picture*> current, counted;
    for (const auto& [id, picture] : inputPictures_) current.insert(picture.get());
    std::size_t bytes = 0;
    for (const auto* history : {&undo_, &redo_}) {
      for (const Snapshot& snapshot : *history) {
        for (const Snapshot::Value& value : snapshot.values) {
          const Picture* picture = value.image.get();
          if (picture != nullptr && !current.count(picture) && counted.insert(picture).second) bytes += picture->Bytes();
        }
      }
    }
    if (bytes <= settings_.maxHistoryPictureBytes) break;
    undo_.pop_front();
  }
}

std::size_t EditorSession::PictureBytesHeld() {
  std::lock_guard lock(mutex_);
  std::set<const std::vector<float>*> counted;
  std::size_t bytes = 0;
  auto count = [&](const std::shared_ptr<const Picture>& picture) {
    if (picture != nullptr && picture->pixels != nullptr && counted.insert(picture->pixels.get()).second) {
      bytes += picture->Bytes();
    }
  };
  for (const auto& [id, picture] : inputPictures_) count(picture);
  for (const auto* history : {&undo_, &redo_}) {
    for (const Snapshot& snapshot : *history) {
      for (const Snapshot::Value& value : snapshot.values) count(value.image);
    }
  }
  return bytes;
}

Texmap* EditorSession::SubMapOf(const Picture& picture) {
  return MakeSharedImageSubMap(picture.width, picture.height, picture.pixels, "the picture", picture.file);
}

// A picture already held (by the map or the history) that is this same file unchanged, so picking it again costs
// nothing.
std::shared_ptr<const EditorSession::Picture> EditorSession::HeldPictureLike(const Picture& wanted) {
  auto same = [&](const std::shared_ptr<const Picture>& held) {
    return held != nullptr && !held->source.empty() && held->source == wanted.source && held->device == wanted.device &&
           held->inode == wanted.inode && held->size == wanted.size &&
           held->modifiedNanoseconds == wanted.modifiedNanoseconds;
  };
  for (const auto& [id, picture] : inputPictures_) {
    if (same(picture)) return picture;
  }
  for (const auto* history : {&undo_, &redo_}) {
    for (const Snapshot& snapshot : *history) {
      for (const Snapshot::Value& value : snapshot.values) {
        if (same(value.image)) return value.image;
      }
    }
  }
  return nullptr;
}

// The picture `name` of the folder, read through a descriptor opened without links; refused above the size limit
// before its pixels are read.
std::shared_ptr<const EditorSession::Picture> EditorSession::ReadPicture(const std::string& name, std::string* why) {
  auto refuse = [why](const std::string& reason) -> std::shared_ptr<const Picture> {
    if (why != nullptr) *why = reason;
    return nullptr;
  };
  std::string reason;
  const auto opened = files_.OpenForReading(name, FolderFileKind::image, &reason);
  if (!opened) return refuse(name + ": " + reason);
  struct stat info {};
  if (fstat(opened->Descriptor(), &info) != 0) return refuse(name + ": cannot read it");
  auto picture = std::make_shared<Picture>();
  // Named by a saved scene, unless converted into another grading space (a scene naming it would not repeat that).
  picture->file = settings_.colorSpaceIn.empty() ? (files_.Folder() / name).string() : std::string();
  picture->source = (files_.Folder() / name).string();
  picture->device = info.st_dev;
  picture->inode = info.st_ino;
  picture->size = info.st_size;
  picture->modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  if (auto held = HeldPictureLike(*picture)) return held;

  const auto size = PictureSize(opened->ProcPath());
  if (!size) return refuse(name + ": not a picture the editor can read");
  const long long pixels = static_cast<long long>(size->first) * size->second;
  if (pixels > settings_.maxPicturePixels) {
    return refuse(name + " has " + MegapixelText(pixels) + " megapixels, more than the editor takes (" +
                  MegapixelText(settings_.maxPicturePixels) + "); use a smaller picture, or start the editor with " +
                  "a larger --max-megapixels");
  }
  try {
    InputPicture read = ReadPictureFile(opened->ProcPath(), "picture \"" + name + "\"");
    color_->ToGradingSpace(read, "the picture \"" + name + "\"", settings_.threads);
    picture->width = read.image.width;
    picture->height = read.image.height;
    picture->pixels = std::make_shared<const std::vector<float>>(std::move(read.image.pixels));
  } catch (const ToolError& error) {
    std::string text = error.what();
    for (auto at = text.find(opened->ProcPath()); at != std::string::npos; at = text.find(opened->ProcPath())) {
      text.replace(at, opened->ProcPath().size(), name);
    }
    return refuse(text);
  }
  return picture;
}

namespace {

// A number typed into a spinner is held to the spinner's range by the spinner itself, as in the host's panels: the
// edit is then that end of the range. Anything else goes on as typed, for the door to read and check.
std::string HeldBySpinner(const ParameterInfo& parameter, const std::string& text) {
  const ParamDef& def = *parameter.def;
  const auto value = ParseFloat(TrimSpaces(text));
  if (!def.hasRange || !value || !std::isfinite(*value)) return text;
  if (parameter.kind == ParameterKind::integer) {
    if (*value < static_cast<float>(def.rangeLowInt)) return std::to_string(def.rangeLowInt);
    if (*value > static_cast<float>(def.rangeHighInt)) return std::to_string(def.rangeHighInt);
    return text;
  }
  if (*value < def.rangeLowFloat) return FormatFloat9g(def.rangeLowFloat);
  if (*value > def.rangeHighFloat) return FormatFloat9g(def.rangeHighFloat);
  return text;
}

}  // namespace

bool EditorSession::ApplyEdit(const UserEdit& edit, std::string* why) {
  auto refuse = [why](const std::string& reason) {
    if (why != nullptr) *why = reason;
    return false;
  };
  HWND panel = panel_->Window();
  HWND control = GetDlgItem(panel, edit.control);
  if (control == nullptr) return refuse("the panel has no control " + std::to_string(edit.control));
  // Without auto-key an edit of an animated parameter would silently set a key: it is refused instead.
  if (!edit.autoKey) {
    IParamBlock2& block = prepared_.session->Block();
    for (const ParameterInfo& parameter : prepared_.catalog->All()) {
      if (parameter.def == nullptr) continue;
      const auto* keys = KeysOf(block, parameter);
      const auto& ids = parameter.def->controlIds;
      if (keys == nullptr || keys->empty() || std::find(ids.begin(), ids.end(), edit.control) == ids.end()) continue;
      return refuse(parameter.internalName + " is animated (" + std::to_string(keys->size()) +
                    (keys->size() == 1 ? " key" : " keys") + "): turn on Auto key to set a key at " +
                    FrameText(prepared_.time));
    }
  }
  // A value edit is the door's edit of the control's parameter, through the panel only.
  static const std::map<std::string, std::pair<ParameterKind, const char*>> kValueEdits = {
      {"number", {ParameterKind::floatNumber, "not a numeric field"}},
      {"color", {ParameterKind::color, "not a colour swatch"}},
      {"list", {ParameterKind::list, "not a list"}},
      {"check", {ParameterKind::boolean, "not a check box"}}};
  if (const auto valueEdit = kValueEdits.find(edit.action); valueEdit != kValueEdits.end()) {
    const auto [kind, otherControl] = valueEdit->second;
    const ParameterInfo* parameter = ParameterOfControl(*prepared_.catalog, edit.control);
    const bool integerField = kind == ParameterKind::floatNumber && parameter != nullptr &&
                              parameter->kind == ParameterKind::integer;
    if (parameter == nullptr || (parameter->kind != kind && !integerField)) return refuse(otherControl);
    try {
      const std::string text = edit.action == "number" ? HeldBySpinner(*parameter, edit.value) : edit.value;
      EditParameter(prepared_.session->Block(), *parameter, text, prepared_.time, panel_.get(), EditRoute::panelOnly);
    } catch (const ToolError& error) {
      return refuse(error.what());
    }
    return true;
  }
  if (edit.action == "map") {
    if (!IsClass(control, kCustButtonClass)) return refuse("not a map button");
    ++picturesVersion_;
    // The parameter the button shows, so undo can give it its picture back.
    ParamID bound = 0;
    bool found = false;
    for (const ParameterInfo& parameter : prepared_.catalog->All()) {
      const auto& ids = parameter.def->controlIds;
      if (parameter.kind == ParameterKind::map && std::find(ids.begin(), ids.end(), edit.control) != ids.end()) {
        bound = parameter.id;
        found = true;
      }
    }
    if (!found) return refuse("the button shows no map input");
    if (edit.value.empty()) {
      UserAssignMap(panel, edit.control, nullptr);
      inputPictures_.erase(bound);
      inputFiles_.erase(bound);
      return true;
    }
    auto picture = ReadPicture(edit.value, why);
    if (!picture) return false;
    try {
      UserAssignMap(panel, edit.control, SubMapOf(*picture));
    } catch (const ToolError& error) {
      return refuse(error.what());
    }
    inputPictures_[bound] = std::move(picture);
    inputFiles_[bound] = edit.value;
    return true;
  }
  return refuse("unknown edit \"" + edit.action + "\"");
}

bool EditorSession::Undo() {
  std::lock_guard lock(mutex_);
  if (undo_.empty()) return false;
  redo_.push_back(Capture());
  Restore(undo_.back());
  undo_.pop_back();
  lastGesture_.clear();
  Changed();
  return true;
}

bool EditorSession::Redo() {
  std::lock_guard lock(mutex_);
  if (redo_.empty()) return false;
  undo_.push_back(Capture());
  Restore(redo_.back());
  redo_.pop_back();
  lastGesture_.clear();
  Changed();
  return true;
}

// A picture shaded for one generation of the settings, at the picture's size divided by `reduction`.
struct EditorSession::Rendered {
  std::uint64_t generation = 0;
  PreviewView view = PreviewView::graded;
  float differenceGain = 0.0f;
  int reduction = 1;
  RgbaImage picture;
};

// Room for a picture of `floats` values. Pictures of older settings are let go here, and memory of this size is
// taken from one of them, or from the spare a drag's first draft left: the release after a drag then writes into
// the pages of the picture shown before it instead of a fresh allocation, whose zeroing and first touch on one
// thread cost a good part of a 4K render. The pictures kept and the spare stay within kKeptPictures.
std::vector<float> EditorSession::KeptPixels(std::size_t floats) {
  // The graded and the before picture of the newest settings, and a draft.
  constexpr std::size_t kKeptPictures = 3;
  std::vector<std::vector<float>> given;
  for (auto& kept : rendered_) {
    if (kept->generation != generation_) given.push_back(std::move(kept->picture.pixels));
  }
  std::erase_if(rendered_, [this](const auto& kept) { return kept->generation != generation_; });
  if (!spare_.empty()) given.push_back(std::move(spare_));
  while (!rendered_.empty() && rendered_.size() + 1 > kKeptPictures) {
    given.push_back(std::move(rendered_.front()->picture.pixels));
    rendered_.erase(rendered_.begin());
  }
  std::vector<float> taken;
  for (auto& memory : given) {
    if (memory.size() == floats) {
      taken = std::move(memory);
      break;
    }
  }
  // Every value is shaded over, so what the memory held before does not matter.
  if (taken.size() != floats) taken.resize(floats);
  spare_.clear();
  if (rendered_.size() + 2 <= kKeptPictures) {
    for (auto& memory : given) {
      if (memory.size() > spare_.size()) spare_ = std::move(memory);
    }
  }
  return taken;
}

const RgbaImage& EditorSession::RenderedPicture(PreviewView view, float differenceGain, int reduction) {
  for (const auto& rendered : rendered_) {
    if (rendered->generation == generation_ && rendered->view == view && rendered->reduction == reduction &&
        (view != PreviewView::difference || rendered->differenceGain == differenceGain)) {
      return rendered->picture;
    }
  }
  Texmap& map = prepared_.session->Map();
  Interval valid = FOREVER;
  map.Update(prepared_.time, valid);
  Texmap* shaded = &map;
  if (view == PreviewView::before && map.GetSubTexmap(0) != nullptr) shaded = map.GetSubTexmap(0);
  RenderViewSettings viewSettings;
  viewSettings.view = view == PreviewView::ranges ? RenderView::ranges
                      : view == PreviewView::split ? RenderView::split
                      : view == PreviewView::difference ? RenderView::difference
                                                        : RenderView::graded;
  viewSettings.differenceScale = differenceGain;
  const auto viewMap = MakeRenderView(map, viewSettings);
  if (viewMap) shaded = viewMap.get();
  if (shaded != &map) shaded->Update(prepared_.time, valid);

  auto rendered = std::make_unique<Rendered>();
  rendered->generation = generation_;
  rendered->view = view;
  rendered->differenceGain = differenceGain;
  rendered->reduction = reduction;
  RgbaImage& picture = rendered->picture;
  picture.width = std::max(1, (pictureWidth_ + reduction - 1) / reduction);
  picture.height = std::max(1, (pictureHeight_ + reduction - 1) / reduction);
  picture.pixels = KeptPixels(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4);
  ShadingRequest request;
  request.width = picture.width;
  request.height = picture.height;
  request.time = prepared_.time;
  request.threads = settings_.threads;
  request.rgbaOut = picture.pixels.data();
  ShadeInParallel(*shaded, request);
  // The values a render with the same options writes: after the conversion into its output space.
  toOutput_.Apply(picture.pixels.data(), picture.pixels.size() / 4, settings_.threads);
  rendered_.push_back(std::move(rendered));
  return rendered_.back()->picture;
}

std::string EditorSession::ViewerJson() const {
  std::string displays = "[";
  std::string defaultDisplay, defaultView;
  std::string space = outputSpace_;
  if (viewerSpaces_ != nullptr) {
    const auto known = viewerSpaces_->Displays();
    for (const auto& display : known) {
      std::string views;
      for (const std::string& view : display.views) views += (views.empty() ? "" : ",") + JsonString(view);
      displays += (displays.size() > 1 ? "," : "") + std::string("{\"name\":") + JsonString(display.name) +
                  ",\"views\":[" + views + "]}";
    }
    // A config without displays (the built-in one) still converts into sRGB for the screen.
    if (known.empty()) displays += "{\"name\":\"sRGB\",\"views\":[\"\"]}";
    const bool linear = viewerSpaces_->IsSceneLinear(outputSpace_) || (outputSpace_.empty() && floatPicture_);
    if (linear) {
      defaultDisplay = known.empty() ? "sRGB" : known.front().name;
      defaultView = known.empty() ? "" : known.front().views.front();
    }
  }
  return "{\"space\":" + JsonString(space) + ",\"displays\":" + displays + "],\"display\":" + JsonString(defaultDisplay) +
         ",\"view\":" + JsonString(defaultView) + ",\"problem\":" + JsonString(viewerProblem_) + "}";
}

const ColorConversion* EditorSession::ViewerConversion(const PreviewRequest& request) {
  if (request.display.empty()) return nullptr;
  if (viewerSpaces_ == nullptr) throw Failure(viewerProblem_, "show the values as stored, or fix the colour config");
  const std::string key = request.display + '\n' + request.displayView;
  if (const auto found = displayConversions_.find(key); found != displayConversions_.end()) return &found->second;
  // Untagged values are taken for scene-linear ones, as a float picture without a tag usually is.
  std::string from = outputSpace_;
  if (from.empty()) from = viewerSpaces_->CanonicalName("scene_linear");
  if (from == "scene_linear") from = "linear";
  const bool hasDisplays = !viewerSpaces_->Displays().empty();
  ColorConversion conversion = hasDisplays
                                    ? viewerSpaces_->DisplayConversion(from, request.display, request.displayView)
                                    : viewerSpaces_->Conversion(from, request.display, "the preview");
  return &displayConversions_.emplace(key, std::move(conversion)).first->second;
}

Preview EditorSession::RenderPreview(const PreviewRequest& request) {
  std::lock_guard lock(mutex_);
  const auto start = std::chrono::steady_clock::now();
  const int boxWidth = request.width > 0 ? std::min(request.width, settings_.previewWidth) : previewWidth_;
  const int boxHeight = request.height > 0 ? std::min(request.height, settings_.previewHeight) : previewHeight_;
  PictureRegion region = request.region.value_or(PictureRegion{0, 0, pictureWidth_, pictureHeight_});
  region.left = std::clamp(region.left, 0, pictureWidth_ - 1);
  region.top = std::clamp(region.top, 0, pictureHeight_ - 1);
  region.right = std::clamp(region.right, region.left + 1, pictureWidth_);
  region.bottom = std::clamp(region.bottom, region.top + 1, pictureHeight_);
  // A draft shades fewer pixels: no more than the canvas shows, and few enough to follow a drag at any size.
  int reduction = 1;
  if (request.draft) {
    constexpr double kDraftPixels = 512.0 * 512.0;
    const double fewer = std::min(static_cast<double>(region.Width()) / std::max(1, boxWidth),
                                  static_cast<double>(region.Height()) / std::max(1, boxHeight));
    const double bounded = std::ceil(std::sqrt(static_cast<double>(pictureWidth_) * pictureHeight_ / kDraftPixels));
    reduction = std::clamp(static_cast<int>(std::max(fewer, bounded)), 1, 64);
  }
  const ColorConversion* display = ViewerConversion(request);
  const RgbaImage& picture = RenderedPicture(request.view, request.differenceGain, reduction);
  PictureRegion shadedRegion = region;
  if (reduction > 1) {
    shadedRegion = {region.left / reduction, region.top / reduction, (region.right + reduction - 1) / reduction,
                    (region.bottom + reduction - 1) / reduction};
  }
  const ReducedPicture reduced = ReduceByArea(picture, shadedRegion, boxWidth, boxHeight, settings_.threads);

  Preview preview;
  preview.width = reduced.values.width;
  preview.height = reduced.values.height;
  preview.region = region;
  preview.generation = generation_;
  preview.draft = reduction > 1;
  if (request.values) {
    preview.rgba.assign(reinterpret_cast<const char*>(reduced.values.pixels.data()), reduced.values.pixels.size() * sizeof(float));
    for (const std::uint8_t clip : reduced.clips) {
      preview.clips.aboveOne += (clip & kAboveOne) != 0;
      preview.clips.belowZero += (clip & kBelowZero) != 0;
    }
  } else {
    ViewerSettings viewer;
    viewer.display = display;
    viewer.exposureStops = request.exposureStops;
    viewer.gamma = request.gamma;
    viewer.markClipping = request.markClipping;
    preview.rgba = ViewerBytes(reduced, viewer, settings_.threads, &preview.clips);
  }
  preview.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return preview;
}

std::optional<PixelReadout> EditorSession::ReadPixel(int x, int y) {
  std::lock_guard lock(mutex_);
  if (x < 0 || y < 0 || x >= pictureWidth_ || y >= pictureHeight_) return std::nullopt;
  PixelReadout readout;
  const float* after = RenderedPicture(PreviewView::graded, 4.0f, 1).Pixel(x, y);
  std::copy(after, after + 4, readout.after);
  const float* before = RenderedPicture(PreviewView::before, 4.0f, 1).Pixel(x, y);
  std::copy(before, before + 4, readout.before);
  return readout;
}

void EditorSession::SaveScene(const FolderFile& file) {
  std::lock_guard lock(mutex_);
  prepared_.session->SaveSceneFileAt(file.folder, file.name, (files_.Folder() / file.relative).string());
  savedGeneration_ = generation_;
  lastScene_ = files_.Folder() / file.relative;
}

std::string EditorSession::SceneOmissionsNote(const std::string& sceneName) const {
  std::string options;
  for (const auto& [option, value] : {std::pair{"--colorspace-in", settings_.colorSpaceIn},
                                      std::pair{"--colorspace-out", settings_.colorSpaceOut},
                                      std::pair{"--colorconfig", settings_.colorConfigPath}}) {
    if (!value.empty()) options += std::string(" ") + option + " " + ShellWord(value);
  }
  if (options.empty()) return "";
  return "the scene holds the map, not the colour spaces (" + options.substr(1) +
         "); render it as the preview shows it with: huewright render --scene " + ShellWord(sceneName) + options;
}

void EditorSession::SaveGrade(const FolderFile& file) {
  std::lock_guard lock(mutex_);
  std::unique_ptr<Texmap, HostObjectDeleter> fresh(prepared_.session->CreateMap());
  if (!fresh) throw Failure("the plug-in module could not create a map to compare with", "reinstall the tool");
  AtomicOutputFile output(file.folder, file.name, file.relative);
  output.Write(NonDefaultSettingsText(prepared_.session->Block(), *fresh->GetParamBlock(0), *prepared_.catalog,
                                      prepared_.time));
  output.Commit();
}

namespace {

// A folder of our own under the system's temporary folder, removed with its files when done.
struct ScratchDirectory {
  ScratchDirectory() {
    std::string pattern = (fs::temp_directory_path() / "huewright-edit-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
  fs::path path;
};

fs::path RunningProgram() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path("huewright") : program;
}

// An export the editor's stop ended, before or while its lut command ran.
ToolError StoppedExport() {
  return Failure("the editor stopped before the LUT was made", "start the editor again and export the LUT then");
}

// The child's signals as a fresh program's: the editor blocks its stop signals in every thread, and a lut command
// that inherited the block could be neither stopped by the editor nor cleaned up by Ctrl-C.
struct SpawnAttributes {
  SpawnAttributes() {
    posix_spawnattr_init(&attributes);
    sigset_t none, stops;
    sigemptyset(&none);
    sigemptyset(&stops);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, signalNumber);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &stops);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t attributes;
};

}  // namespace

void EditorSession::ExportLut(const FolderFile& file) {
  // Only the scene and the arguments are taken under the lock: the lut command runs for seconds, and the page's
  // previews and edits go on meanwhile. An edit made then changes nothing of this LUT, whose scene is written.
  ScratchDirectory scratch;
  if (scratch.path.empty()) throw Failure("cannot make a temporary folder for the LUT", "check the temporary folder");
  const fs::path scene = scratch.path / "grade.hws";
  const fs::path messages = scratch.path / "messages.txt";
  // Made in our own private folder, then copied into the editor's folder through its descriptor.
  const fs::path made = scratch.path / ("grade" + fs::path(file.name).extension().string());
  std::vector<std::string> arguments;
  {
    std::lock_guard lock(mutex_);
    prepared_.session->SaveSceneFile(scene.string());

    // The tool's own lut command samples the grade, so the file is what `huewright lut --scene` makes.
    arguments = {settings_.toolPath.empty() ? RunningProgram().string() : settings_.toolPath.string()};
    if (!settings_.setup.modulePath.empty()) arguments.insert(arguments.end(), {"--module", settings_.setup.modulePath});
    // The notes name what the artist knows, not the scratch scene that goes away.
    std::string madeFrom = "edit --background " +
                           (settings_.backgroundPath.empty() ? std::string("(the test chart)") : fs::absolute(settings_.backgroundPath).string());
    for (const auto& [option, value] : {std::pair{"--colorspace-in", settings_.colorSpaceIn},
                                        std::pair{"--colorspace-out", settings_.colorSpaceOut},
                                        std::pair{"--colorconfig", settings_.colorConfigPath}}) {
      if (!value.empty()) madeFrom += std::string(" ") + option + " " + value;
    }
    if (!lastScene_.empty()) madeFrom += ", grade saved as " + lastScene_.string();
    // The editor's thread count holds for its exports too (by default every core, as the lut command takes).
    arguments.insert(arguments.end(), {"lut", "--scene", scene.string(), "--time", std::to_string(prepared_.time),
                                       "--threads", std::to_string(settings_.threads), "--made-from", madeFrom,
                                       "--quiet", "-o", made.string()});
    // The LUT bakes the preview's conversions too: from the background's own space into the grading space, and
    // from there into the output space.
    if (!settings_.colorSpaceIn.empty() || !settings_.colorSpaceOut.empty()) {
      if (sourceSpace_.empty()) {
        throw Failure("the background states no colour space for the LUT's input",
                      "start the editor without --colorspace-in/--colorspace-out, or with a background that states its space");
      }
      arguments.insert(arguments.end(), {"--source-space", sourceSpace_});
      if (!settings_.colorSpaceIn.empty()) arguments.insert(arguments.end(), {"--colorspace-in", settings_.colorSpaceIn});
      if (!settings_.colorSpaceOut.empty()) arguments.insert(arguments.end(), {"--colorspace-out", settings_.colorSpaceOut});
    }
    if (!settings_.colorConfigPath.empty()) arguments.insert(arguments.end(), {"--colorconfig", settings_.colorConfigPath});
  }
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int status = 0;
  if (!RunLutCommand(argv, messages, &status)) {
    throw Failure("cannot run the tool's lut command", "check that " + arguments[0] + " can run");
  }
  if (WIFSIGNALED(status) && ExportsStopped()) {
    throw StoppedExport();
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::ifstream in(messages);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string prefix = "huewright: error: ";
    const auto at = text.find(prefix);
    text = at == std::string::npos ? "the lut command failed" : text.substr(at + prefix.size());
    if (const auto end = text.find('\n'); end != std::string::npos) text.resize(end);
    throw ToolError(ExitStatus::failure, text, "");
  }
  std::ifstream in(made, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) throw Failure("cannot read the LUT the lut command made", "check the temporary folder");
  // Two exports to one name: each file is whole, and the last to finish is the one left.
  AtomicOutputFile output(file.folder, file.name, file.relative);
  output.Write(bytes);
  output.Commit();
}

bool EditorSession::RunLutCommand(const std::vector<char*>& argv, const fs::path& messages, int* status) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, messages.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const SpawnAttributes spawnAttributes;
  pid_t child = 0;
  {
    // Spawned under the children's lock, so StopExports either sees this child or is seen by it.
    std::lock_guard lock(exportsMutex_);
    if (exportsStopped_) {
      posix_spawn_file_actions_destroy(&actions);
      throw StoppedExport();
    }
    const int spawned = posix_spawn(&child, argv[0], &actions, &spawnAttributes.attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    exports_.insert(child);
  }
  // Waited for without reaping first: while its number is in exports_ the child is at worst a zombie, so a
  // StopExports signal can never reach another process that got the number since.
  siginfo_t info {};
  int waited;
  do {
    waited = waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT);
  } while (waited != 0 && errno == EINTR);
  {
    std::lock_guard lock(exportsMutex_);
    exports_.erase(child);
  }
  pid_t reaped;
  do {
    reaped = waitpid(child, status, 0);
  } while (reaped < 0 && errno == EINTR);
  return reaped == child;
}

void EditorSession::StopExports() {
  std::lock_guard lock(exportsMutex_);
  exportsStopped_ = true;
  for (const pid_t child : exports_) kill(child, SIGTERM);
}

bool EditorSession::ExportsStopped() {
  std::lock_guard lock(exportsMutex_);
  return exportsStopped_;
}

namespace {

// The user's own folder for autosaves that cannot go beside their picture: $XDG_STATE_HOME/huewright, else
// ~/.local/state/huewright, each missing folder made private (0700) and none of them reached through a link below
// the base; the last must be the user's own and closed to others.
HeldFolder StateFolder(fs::path* where, std::string* why) {
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  std::vector<std::string> below;
  fs::path base;
  if (state != nullptr && state[0] == '/') {
    base = state;
  } else if (home != nullptr && home[0] == '/') {
    base = home;
    below = {".local", "state"};
  } else {
    *why = "neither XDG_STATE_HOME nor HOME names a folder";
    return HeldFolder();
  }
  below.push_back("huewright");
  HeldFolder folder = HeldFolder::Open(base.string(), why);
  *where = base;
  for (const std::string& part : below) {
    if (!folder.Valid()) return folder;
    if (mkdirat(folder.Descriptor(), part.c_str(), 0700) != 0 && errno != EEXIST) {
      *why = "cannot make " + (*where / part).string() + " (" + std::strerror(errno) + ")";
      return HeldFolder();
    }
    *where /= part;
    folder = HeldFolder(openat(folder.Descriptor(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.Valid()) *why = "cannot open " + where->string() + " (" + std::strerror(errno) + ")";
  }
  struct stat info {};
  if (folder.Valid() && (fstat(folder.Descriptor(), &info) != 0 || info.st_uid != geteuid() || (info.st_mode & 077) != 0)) {
    *why = where->string() + " is not a private folder of this user";
    return HeldFolder();
  }
  return folder;
}

}  // namespace

std::optional<EditorSession::Autosave> EditorSession::AutosaveIfUnsaved() {
  std::lock_guard lock(mutex_);
  if (generation_ == savedGeneration_) return std::nullopt;
  const fs::path background = settings_.backgroundPath;
  const fs::path first = background.empty() ? files_.Folder() : fs::absolute(background).parent_path();
  const std::string stem = background.empty() ? std::string("huewright") : background.stem().string();

  // Each autosave gets a name of its own, taken exclusively: an earlier autosave, or another editor's made at the
  // same moment, is never replaced.
  auto saveIn = [&](const HeldFolder& folder, const fs::path& where) -> std::optional<fs::path> {
    for (int n = 1; n <= 1000; ++n) {
      const std::string name = stem + (n == 1 ? std::string(".autosave") : ".autosave-" + std::to_string(n)) + ".hws";
      if (prepared_.session->SaveSceneFileAt(folder, name, (where / name).string(), false)) return where / name;
    }
    throw Failure("cannot autosave: a thousand autosaves are already in " + where.string(), "remove old ones");
  };
  Autosave result;
  std::string reason;
  HeldFolder folder = HeldFolder::Open(first.string(), &reason);
  if (folder.Valid()) {
    try {
      result.path = *saveIn(folder, first);
      savedGeneration_ = generation_;
      return result;
    } catch (const ToolError& error) {
      reason = error.what();
    }
  }
  result.fallbackReason = reason;
  fs::path state;
  std::string stateReason;
  HeldFolder fallback = StateFolder(&state, &stateReason);
  if (!fallback.Valid()) {
    throw Failure("cannot autosave the unsaved edits: " + reason + "; nor in the state folder: " + stateReason,
                  "make the folder writable next time, or save the scene from the page before stopping");
  }
  result.path = *saveIn(fallback, state);
  savedGeneration_ = generation_;
  return result;
}
