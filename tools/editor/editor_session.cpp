#include "tools/editor/editor_session.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "sdk/panel_user_edits.h"
#include "sdk/param_block.h"
#include "sdk/param_map.h"
#include "sdk/stand_in_texmaps.h"
#include "sdk/texmap.h"
#include "tools/editor/panel_json.h"
#include "tools/image_files.h"
#include "tools/image_submap.h"
#include "tools/panel_session.h"
#include "tools/parallel_shading.h"
#include "tools/parameter_catalog.h"
#include "tools/plugin_session.h"
#include "tools/render_views.h"
#include "tools/settings_file.h"
#include "tools/test_chart.h"
#include "tools/tool_error.h"
#include "tools/value_text.h"

namespace fs = std::filesystem;

namespace {

bool IsClass(HWND window, const char* className) {
  return window != nullptr && strcasecmp(window->className.c_str(), className) == 0;
}

// Three or four comma-separated finite numbers; a missing alpha is 1.
std::optional<AColor> ParseColorText(const std::string& text) {
  std::vector<float> parts;
  std::string_view rest = text;
  while (parts.size() < 5) {
    const auto comma = rest.find(',');
    const auto value = ParseFloat(TrimSpaces(rest.substr(0, comma)));
    if (!value || !std::isfinite(*value)) return std::nullopt;
    parts.push_back(*value);
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  if (parts.size() != 3 && parts.size() != 4) return std::nullopt;
  return AColor(parts[0], parts[1], parts[2], parts.size() == 4 ? parts[3] : 1.0f);
}

// A float channel as an 8-bit picture file stores it: clamped to 0..1, times 255, rounded half up.
unsigned char EightBit(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<unsigned char>(v * 255.0f + 0.5f);
}

// The largest size of the picture's shape inside the box, never larger than the picture.
std::pair<int, int> FittedSize(int width, int height, int boxWidth, int boxHeight) {
  if (width <= boxWidth && height <= boxHeight) return {width, height};
  const double scale = std::min(static_cast<double>(boxWidth) / width, static_cast<double>(boxHeight) / height);
  return {std::max(1, static_cast<int>(std::lround(width * scale))), std::max(1, static_cast<int>(std::lround(height * scale)))};
}

}  // namespace

// The values of every parameter a user can change, and the picture each map input holds.
struct EditorSession::Snapshot {
  struct Value {
    ParamID id = 0;
    ParameterKind kind = ParameterKind::other;
    float floatValue = 0.0f;
    int intValue = 0;
    Color colourValue;
    std::shared_ptr<const RgbaImage> image;
  };
  std::vector<Value> values;
};


EditorSession::EditorSession(const EditorSettings& settings) : settings_(settings), files_(settings.folder) {
  prepared_ = PrepareMap(settings_.setup);
  Texmap& map = prepared_.session->Map();
  const struct {
    const std::string& path;
    int slot;
    const char* role;
  } inputs[] = {{settings_.backgroundPath, 0, "background image"},
                {settings_.foregroundPath, 1, "foreground image"},
                {settings_.foregroundBPath, 2, "foreground B image"}};
  for (const auto& input : inputs) {
    if (input.path.empty()) continue;
    InstallImage(map, input.slot, ReadImageFile(input.path, input.role),
                 std::string(input.role) + " \"" + input.path + "\"");
  }
  // Without a picture of the user's the test chart is the background, as in a render.
  if (map.GetSubTexmap(0) == nullptr) InstallImage(map, 0, MakeTestChart(kTestChartWidth, kTestChartHeight), "the test chart");

  auto* background = dynamic_cast<ImageTexmap*>(map.GetSubTexmap(0));
  const int width = background != nullptr && background->Width() > 0 ? background->Width() : kTestChartWidth;
  const int height = background != nullptr && background->Height() > 0 ? background->Height() : kTestChartHeight;
  std::tie(previewWidth_, previewHeight_) = FittedSize(width, height, settings_.previewWidth, settings_.previewHeight);

  IParamBlock2& block = prepared_.session->Block();
  for (const ParameterInfo& parameter : prepared_.catalog->All()) {
    if (parameter.kind != ParameterKind::map) continue;
    if (auto* image = dynamic_cast<ImageTexmap*>(block.GetTexmap(parameter.id, prepared_.time))) {
      inputPictures_[parameter.id] =
          std::make_shared<const RgbaImage>(RgbaImage{image->Width(), image->Height(), image->Pixels()});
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
         std::to_string(previewHeight_) + "}}";
}

std::string EditorSession::StateJson() {
  std::lock_guard lock(mutex_);
  return StateJsonLocked();
}

std::string EditorSession::StateJsonLocked() {
  return "{\"generation\":" + std::to_string(generation_) + ",\"unsaved\":" +
         (generation_ != savedGeneration_ ? "true" : "false") + ",\"canUndo\":" + (undo_.empty() ? "false" : "true") +
         ",\"canRedo\":" + (redo_.empty() ? "false" : "true") + ",\"controls\":" + PanelStateJson(*panel_->Rollout()) +
         "}";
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
      case ParameterKind::colour: value.colourValue = block.GetColor(parameter.id, t); break;
      case ParameterKind::map: {
        const auto& pictures = inputPictures_;
        const auto found = pictures.find(parameter.id);
        if (found != pictures.end()) value.image = found->second;
        break;
      }
      default: continue;
    }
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
    switch (value.kind) {
      case ParameterKind::floatNumber:
        if (block.GetFloat(value.id, t) != value.floatValue) block.SetValue(value.id, t, value.floatValue);
        break;
      case ParameterKind::integer:
      case ParameterKind::list:
      case ParameterKind::boolean:
        if (block.GetInt(value.id, t) != value.intValue) block.SetValue(value.id, t, value.intValue);
        break;
      case ParameterKind::colour: {
        const Color current = block.GetColor(value.id, t);
        if (current.r != value.colourValue.r || current.g != value.colourValue.g || current.b != value.colourValue.b) {
          block.SetValue(value.id, t, value.colourValue);
        }
        break;
      }
      case ParameterKind::map: {
        const auto found = pictures.find(value.id);
        const std::shared_ptr<const RgbaImage> current = found != pictures.end() ? found->second : nullptr;
        if (current == value.image) break;
        Texmap* subMap = value.image != nullptr ? MakeImageSubMap(*value.image, "the picture") : nullptr;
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

bool EditorSession::Edit(const UserEdit& edit, std::string* why) {
  std::lock_guard lock(mutex_);
  Snapshot before = Capture();
  if (!ApplyEdit(edit, why)) return false;
  // The edits of one drag undo together.
  const bool sameGesture = !edit.gesture.empty() && edit.gesture == lastGesture_ && !undo_.empty();
  if (!sameGesture) undo_.push_back(std::move(before));
  lastGesture_ = edit.gesture;
  redo_.clear();
  Changed();
  return true;
}

bool EditorSession::ApplyEdit(const UserEdit& edit, std::string* why) {
  auto refuse = [why](const std::string& reason) {
    if (why != nullptr) *why = reason;
    return false;
  };
  HWND panel = panel_->Window();
  HWND control = GetDlgItem(panel, edit.control);
  if (control == nullptr) return refuse("the panel has no control " + std::to_string(edit.control));
  if (edit.action == "number") {
    const auto value = ParseFloat(TrimSpaces(edit.value));
    if (!value || !std::isfinite(*value)) return refuse("not a finite number: " + edit.value);
    if (!IsClass(control, kSpinnerClass) && !IsClass(control, kCustEditClass)) return refuse("not a numeric field");
    UserSetSpinner(panel, edit.control, *value);
    return true;
  }
  if (edit.action == "color") {
    const auto color = ParseColorText(edit.value);
    if (!color) return refuse("not a colour r,g,b: " + edit.value);
    // No colour picker gives a component below 0; through a tint's swatch it would set a strength beyond its range.
    if (color->r < 0.0f || color->g < 0.0f || color->b < 0.0f) return refuse("a colour component below 0: " + edit.value);
    if (!IsClass(control, kColorSwatchClass)) return refuse("not a colour swatch");
    UserPickColor(panel, edit.control, *color);
    return true;
  }
  if (edit.action == "list") {
    const auto index = ParseInt(TrimSpaces(edit.value));
    if (!IsClass(control, kComboBoxClass)) return refuse("not a list");
    if (!index || *index < 0 || *index >= PanelListItemCount(panel, edit.control)) return refuse("no such list item");
    UserChooseListItem(panel, edit.control, *index);
    return true;
  }
  if (edit.action == "check") {
    const auto checked = ParseBool(TrimSpaces(edit.value));
    if (!checked) return refuse("not 0 or 1: " + edit.value);
    if (!IsClass(control, kButtonClass)) return refuse("not a check box");
    UserSetCheckBox(panel, edit.control, *checked);
    return true;
  }
  if (edit.action == "map") {
    if (!IsClass(control, kCustButtonClass)) return refuse("not a map button");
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
      return true;
    }
    std::string reason;
    const auto path = files_.Resolve(edit.value, FolderFileKind::image, false, &reason);
    if (!path) return refuse(edit.value + ": " + reason);
    try {
      auto picture = std::make_shared<const RgbaImage>(ReadImageFile(path->string(), "picture"));
      UserAssignMap(panel, edit.control, MakeImageSubMap(*picture, "the picture \"" + edit.value + "\""));
      inputPictures_[bound] = std::move(picture);
    } catch (const ToolError& error) {
      return refuse(error.what());
    }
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

std::optional<Preview> EditorSession::RenderPreview(PreviewView view, std::uint64_t generation) {
  std::lock_guard lock(mutex_);
  if (generation < generation_) return std::nullopt;
  const auto start = std::chrono::steady_clock::now();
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
  const auto viewMap = MakeRenderView(map, viewSettings);
  if (viewMap) shaded = viewMap.get();
  if (shaded != &map) shaded->Update(prepared_.time, valid);

  Preview preview;
  preview.width = previewWidth_;
  preview.height = previewHeight_;
  preview.generation = generation_;
  const std::size_t rowBytes = static_cast<std::size_t>(preview.width) * 4;
  preview.rgba.resize(rowBytes * static_cast<std::size_t>(preview.height));
  ShadingRequest request;
  request.width = preview.width;
  request.height = preview.height;
  request.time = prepared_.time;
  request.threads = settings_.threads;
  // Rows become 8-bit as they arrive, while the other threads shade the rest.
  ShadeRowsInOrder(*shaded, request, preview.height, [&](int firstRow, int rowCount, const float* rgba) {
    char* out = preview.rgba.data() + static_cast<std::size_t>(firstRow) * rowBytes;
    for (std::size_t i = 0; i < static_cast<std::size_t>(rowCount) * rowBytes; ++i) {
      out[i] = static_cast<char>(EightBit(rgba[i]));
    }
  });
  preview.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return preview;
}

void EditorSession::SaveScene(const fs::path& path) {
  std::lock_guard lock(mutex_);
  prepared_.session->SaveSceneFile(path.string());
  savedGeneration_ = generation_;
}

void EditorSession::SaveGrade(const fs::path& path) {
  std::lock_guard lock(mutex_);
  std::unique_ptr<Texmap, HostObjectDeleter> fresh(prepared_.session->CreateMap());
  if (!fresh) throw Failure("the plug-in module could not create a map to compare with", "reinstall the tool");
  WriteSettingsFile(path.string(), NonDefaultSettingsText(prepared_.session->Block(), *fresh->GetParamBlock(0),
                                                          *prepared_.catalog, prepared_.time));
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

}  // namespace

void EditorSession::ExportLut(const fs::path& path) {
  std::lock_guard lock(mutex_);
  ScratchDirectory scratch;
  if (scratch.path.empty()) throw Failure("cannot make a temporary folder for the LUT", "check the temporary folder");
  const fs::path scene = scratch.path / "grade.hws";
  const fs::path messages = scratch.path / "messages.txt";
  prepared_.session->SaveSceneFile(scene.string());

  // The tool's own lut command samples the grade, so the file is what `huewright lut --scene` makes.
  std::vector<std::string> arguments = {settings_.toolPath.empty() ? RunningProgram().string() : settings_.toolPath.string()};
  if (!settings_.setup.modulePath.empty()) arguments.insert(arguments.end(), {"--module", settings_.setup.modulePath});
  arguments.insert(arguments.end(), {"lut", "--scene", scene.string(), "--time", std::to_string(prepared_.time),
                                     "--quiet", "-o", path.string()});
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(child, &status, 0) != child) {
    throw Failure("cannot run the tool's lut command", "check that " + arguments[0] + " can run");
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
}

std::optional<fs::path> EditorSession::AutosaveIfUnsaved() {
  std::lock_guard lock(mutex_);
  if (generation_ == savedGeneration_) return std::nullopt;
  const fs::path background = settings_.backgroundPath;
  const fs::path folder = background.empty() ? files_.Folder() : fs::absolute(background).parent_path();
  const std::string stem = background.empty() ? std::string("huewright") : background.stem().string();
  // Never over an earlier autosave: that one may hold other unsaved work.
  fs::path path = folder / (stem + ".autosave.hws");
  for (int n = 2; fs::exists(fs::symlink_status(path)); ++n) path = folder / (stem + ".autosave-" + std::to_string(n) + ".hws");
  prepared_.session->SaveSceneFile(path.string());
  savedGeneration_ = generation_;
  return path;
}
