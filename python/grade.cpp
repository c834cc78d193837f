/*
 * Keeps a plug-in map with its session and parameter catalog, and lets callers edit it, read it,
 * save it and run pictures through it. Edits pass through a short-lived panel session to the
 * parameter block. For shading, the given pictures take the place of the map's sub-maps, the map
 * is sampled in parallel into RGBA floats, and the sub-maps are put back afterwards. An operation
 * that needs both locks takes the grade's own mutex first and the shared host lock second; picture
 * and sample shading compute their pixels without the host lock.
 */
#include "python/grade.h"

#include "python/borrowed_picture_texmap.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <OpenImageIO/imagebufalgo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "sdk/module_loader.h"
#include "sdk/param_block.h"
#include "sdk/stand_in_texmaps.h"
#include "sdk/texmap.h"
#include "tools/cli/lut_command.h"
#include "tools/editor/panel_json.h"
#include "tools/images/image_submap.h"
#include "tools/session/panel_session.h"
#include "tools/render/parallel_shading.h"
#include "tools/grade/parameter_catalog.h"
#include "tools/session/settings_file.h"
#include "tools/grade/settings_text.h"
#include "tools/common/shading_pool.h"
#include "tools/common/tool_error.h"

namespace {

// Edits, sub-maps and updates of every grade go one at a time, as in a host's one user interface thread (the
// maps share their class's parameter-block description and its panel); shading needs only the grade's own lock.
std::mutex& HostLock() {
  // Not recursive: code that holds it must not create or destroy a ShadingInputs, which locks it
  // itself. Taking it before a grade's mutex_ would reverse the order used below and could
  // deadlock two threads.
  static std::mutex mutex;
  return mutex;
}

// Eval's samples become one-row pictures of at most this many pixels, as `huewright eval` makes them.
constexpr int kEvalBlockSamples = 16384;

const float* SampleAt(const StridedPicture& picture, int y, int x) {
  return reinterpret_cast<const float*>(picture.data + y * picture.rowStride + x * picture.pixelStride);
}

// Rows [y0, y1) of the picture as RGBA floats (alpha 1 for three channels).
void CopyRows(const StridedPicture& picture, int y0, int y1, float* rgba) {
  const std::size_t rowFloats = static_cast<std::size_t>(picture.width) * 4;
  for (int y = y0; y < y1; ++y) {
    float* out = rgba + static_cast<std::size_t>(y - y0) * rowFloats;
    // A packed row already has the target layout, so one memcpy moves it. Other layouts go float
    // by float, through memcpy because their strides may leave a float unaligned.
    if (picture.Packed()) {
      std::memcpy(out, SampleAt(picture, y, 0), rowFloats * sizeof(float));
      continue;
    }
    for (int x = 0; x < picture.width; ++x, out += 4) {
      const char* pixel = reinterpret_cast<const char*>(SampleAt(picture, y, x));
      for (int c = 0; c < picture.channels; ++c) {
        std::memcpy(out + c, pixel + c * picture.channelStride, sizeof(float));
      }
      if (picture.channels == 3) out[3] = 1.0f;
    }
  }
}

// Copies the picture on up to `threads` threads: at 4K the copy is a memory-bound pass worth sharing out.
RgbaImage ToRgbaImage(const StridedPicture& picture, int threads) {
  RgbaImage image;
  image.width = picture.width;
  image.height = picture.height;
  image.pixels.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4);
  // At least one part, so the divisions below never divide by zero, and no more parts than rows.
  // With 10 rows and 4 threads the parts get rows 0-2, 2-5, 5-7 and 7-10, each end exclusive:
  // every row is copied once and no two parts write the same memory.
  const int parts = std::max(1, std::min({threads, picture.height, 16}));
  ShadingPool::Shared().Run(parts, [&](int part) {
    const int y0 = picture.height * part / parts, y1 = picture.height * (part + 1) / parts;
    CopyRows(picture, y0, y1, image.Pixel(0, y0));
  });
  return image;
}

// Straight colour for the map: premultiplied colour divided by alpha the way the tool's reader divides a
// premultiplied file (alpha 0 keeps its colour).
void Unpremultiply(RgbaImage& image) {
  OIIO::ImageSpec wrapped(image.width, image.height, 4, OIIO::TypeDesc::FLOAT);
  wrapped.alpha_channel = 3;
  // The buffer wraps the image's own pixels instead of copying them, so passing it as both source
  // and destination divides in place. alpha_channel names the channel to divide by.
  OIIO::ImageBuf buffer(wrapped, image.pixels.data());
  OIIO::ImageBufAlgo::unpremult(buffer, buffer);
}

// Undoes Unpremultiply on the shaded result, in place. repremult, unlike premult, leaves the
// colour of pixels with alpha 0 as it is, which matches the division that also skipped them.
void Premultiply(float* rgba, int width, int height) {
  OIIO::ImageSpec wrapped(width, height, 4, OIIO::TypeDesc::FLOAT);
  wrapped.alpha_channel = 3;
  OIIO::ImageBuf buffer(wrapped, rgba);
  OIIO::ImageBufAlgo::repremult(buffer, buffer);
}

// Decides whether shading may write straight into the caller's memory. Rows must follow each other
// without a gap: at 3840 pixels wide the row stride has to be exactly 61440 bytes. Padded rows or
// three channels go through CopyOut.
bool PackedOutput(const StridedOutput& out) {
  return out.channels == 4 && out.channelStride == 4 && out.pixelStride == 16 &&
         out.rowStride == static_cast<std::ptrdiff_t>(out.width) * 16;
}

void CopyOut(const float* rgba, const StridedOutput& out) {
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const float* in = rgba + (static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) + x) * 4;
      char* pixel = out.data + y * out.rowStride + x * out.pixelStride;
      // Three output channels simply drop alpha. More than four would read on into the next shaded
      // pixel.
      for (int c = 0; c < out.channels; ++c) std::memcpy(pixel + c * out.channelStride, in + c, sizeof(float));
    }
  }
}

ParameterValue TypedValue(IParamBlock2& block, const ParameterInfo& parameter, TimeValue t) {
  Interval valid = FOREVER;
  switch (parameter.kind) {
    case ParameterKind::floatNumber: {
      float value = 0.0f;
      block.GetValue(parameter.id, t, value, valid);
      return static_cast<double>(value);
    }
    case ParameterKind::integer: {
      int value = 0;
      block.GetValue(parameter.id, t, value, valid);
      return static_cast<long long>(value);
    }
    case ParameterKind::list: {
      int value = 0;
      block.GetValue(parameter.id, t, value, valid);
      // The block stores a list choice as a zero-based index. With three items, 1 gives the second
      // item's text, while 3 or -1 names no item and is returned as the plain number.
      if (value >= 0 && static_cast<std::size_t>(value) < parameter.listItems.size()) {
        return parameter.listItems[static_cast<std::size_t>(value)];
      }
      return static_cast<long long>(value);
    }
    case ParameterKind::boolean: {
      int value = 0;
      block.GetValue(parameter.id, t, value, valid);
      return value != 0;
    }
    case ParameterKind::color: {
      Color value;
      block.GetValue(parameter.id, t, value, valid);
      return std::vector<double>{value.r, value.g, value.b};
    }
    default: return CurrentValueText(block, parameter, t);
  }
}

// Holds the grade's own sub-maps while pictures stand in for them, so they are neither deleted nor changed.
class SubMapKeeper : public ReferenceMaker {
 public:
  int NumRefs() override { return 3; }
};

}  // namespace

// The pictures as the map's inputs for one shading: straight pictures borrowed where they lie, premultiplied ones
// divided in a copy; the grade's own sub-maps come back when it ends.
class ShadingInputs {
 public:
  // Builds all the inputs before touching the map, so the slow copying and dividing needs no host
  // lock and a picture that is too large leaves the map as it was. A null picture means that slot
  // keeps the grade's own sub-map. The borrowed memory must stay valid until this object is
  // destroyed.
  ShadingInputs(Texmap& map, const StridedPicture* pictures[3], AlphaMode alpha, int threads, TimeValue time)
      : map_(map) {
    static const char* const roles[3] = {"the background", "the foreground", "the foreground B"};
    Texmap* inputs[3] = {nullptr, nullptr, nullptr};
    for (int slot = 0; slot < 3; ++slot) {
      if (pictures[slot] == nullptr) continue;
      if (pictures[slot]->width > ImageTexmap::kMaxSide || pictures[slot]->height > ImageTexmap::kMaxSide) {
        // Inputs made for earlier slots are not yet attached to the map, and the destructor does
        // not run when a constructor throws, so they are deleted here.
        for (Texmap* made : inputs) if (made != nullptr) made->DeleteThis();
        throw Failure(std::string(roles[slot]) + " is too large (" + std::to_string(pictures[slot]->width) + "x" +
                          std::to_string(pictures[slot]->height) + ")",
                      "use a picture of at most " + std::to_string(ImageTexmap::kMaxSide) + " pixels a side");
      }
      if (alpha == AlphaMode::premultiplied) {
        RgbaImage image = ToRgbaImage(*pictures[slot], threads);
        Unpremultiply(image);
        inputs[slot] = MakeImageSubMap(std::move(image), roles[slot]);
      } else {
        inputs[slot] = new BorrowedPictureTexmap(*pictures[slot]);
      }
    }
    std::lock_guard host(HostLock());
    for (int slot = 0; slot < 3; ++slot) {
      if (inputs[slot] == nullptr) continue;
      // The keeper takes its reference before the map lets go of the sub-map; in the other order
      // the sub-map could lose its last reference and be deleted.
      keeper_.ReplaceReference(slot, map_.GetSubTexmap(slot), FALSE);
      map_.SetSubTexmap(slot, inputs[slot]);
      // Recorded separately from the kept sub-map because that may be null: a slot that was empty
      // before must be emptied again, while a slot that was never replaced must be left alone.
      given_[slot] = true;
    }
    Interval valid = FOREVER;
    // Runs once all slots are set, so the map prepares itself for the shading time with its final
    // inputs.
    map_.Update(time, valid);
  }

  ~ShadingInputs() {
    std::lock_guard host(HostLock());
    for (int slot = 0; slot < 3; ++slot) {
      if (!given_[slot]) continue;
      // The map takes its sub-map back before the keeper drops its reference, so the sub-map is
      // referenced throughout.
      map_.SetSubTexmap(slot, static_cast<Texmap*>(keeper_.GetReference(slot)));
      keeper_.ReplaceReference(slot, nullptr, FALSE);
    }
  }
  ShadingInputs(const ShadingInputs&) = delete;
  ShadingInputs& operator=(const ShadingInputs&) = delete;

 private:
  Texmap& map_;
  SubMapKeeper keeper_;
  bool given_[3] = {false, false, false};
};

// True when a whole row can be copied as one run of floats, as CopyRows does: a picture 2 pixels
// wide needs a row stride of 32 bytes.
bool StridedPicture::Packed() const {
  return channels == 4 && channelStride == 4 && pixelStride == 16 && rowStride == static_cast<std::ptrdiff_t>(width) * 16;
}

Grade::Grade(const MapSetupOptions& setup) {
  std::lock_guard host(HostLock());
  prepared_ = PrepareMap(setup);
}

Grade::~Grade() {
  std::lock_guard host(HostLock());
  // Emptied here so that the map and its session are released under the host lock. Left to the
  // member's own destruction, that would happen after the lock was given up.
  prepared_ = {};
}

void Grade::Assign(const std::vector<ParameterAssignment>& assignments) {
  std::lock_guard own(mutex_);
  std::lock_guard host(HostLock());
  for (const ParameterAssignment& assignment : assignments) {
    // A first pass whose results are discarded: a name or value that throws here stops the call
    // before any assignment has been applied, so a bad third entry does not leave the first two in
    // force.
    ParseParameterValue(prepared_.catalog->FindOrExplain(assignment.name), assignment.value);
  }
  // Declared after the locks, so the panel session ends before they are released.
  PanelSession panel(prepared_.session->Map(), prepared_.time);
  for (const ParameterAssignment& assignment : assignments) {
    ApplyAssignment(prepared_.session->Block(), *prepared_.catalog, assignment, prepared_.time, &panel);
  }
}

void Grade::ApplySettingsText(const std::string& text, const std::string& label) {
  // The size check and the parse need no map, so they run before the locks. An errorLine of 0
  // means the text parsed; otherwise the call throws before a single line is applied.
  if (text.size() > kMaxSettingsTextBytes) {
    throw UsageError(label + " is larger than " + std::to_string(kMaxSettingsTextBytes >> 20) + " MB",
                     "give the text of a grade file, NAME=VALUE lines");
  }
  ::SettingsText parsed = ParseSettingsText(text);
  if (parsed.errorLine != 0) {
    throw UsageError("grade file \"" + label + "\" line " + std::to_string(parsed.errorLine) + ": " + parsed.problem, parsed.fix);
  }
  std::lock_guard own(mutex_);
  std::lock_guard host(HostLock());
  PanelSession panel(prepared_.session->Map(), prepared_.time);
  ApplySettingsLines(prepared_.session->Block(), *prepared_.catalog, label, parsed.lines, prepared_.time, &panel);
}

ParameterValue Grade::Value(const std::string& name) const {
  std::lock_guard own(mutex_);
  std::lock_guard host(HostLock());
  return TypedValue(prepared_.session->Block(), prepared_.catalog->FindOrExplain(name), prepared_.time);
}

std::vector<ParameterRow> Grade::Parameters() const {
  std::lock_guard own(mutex_);
  std::lock_guard host(HostLock());
  std::vector<ParameterRow> rows;
  for (const ParameterInfo& parameter : prepared_.catalog->All()) {
    ParameterRow row;
    row.id = parameter.id;
    row.name = parameter.internalName;
    row.displayName = parameter.displayName;
    row.type = KindName(parameter.kind);
    row.animatable = parameter.animatable;
    // Current and default values are given as text here, whereas Value returns a typed one.
    row.value = CurrentValueText(prepared_.session->Block(), parameter, prepared_.time);
    row.defaultValue = DefaultValueText(parameter);
    row.range = RangeText(parameter);
    row.items = parameter.listItems;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::string> Grade::Names() const { return prepared_.catalog->InternalNames(); }

std::string Grade::PanelLayout() const {
  std::lock_guard own(mutex_);
  std::lock_guard host(HostLock());
  PanelSession panel(prepared_.session->Map(), prepared_.time);
  // Without a rollout there is no layout to describe, and callers still get valid JSON, an empty
  // object.
  if (panel.Rollout() == nullptr) return "{}";
  return PanelLayoutJson(*panel.Rollout(), prepared_.session->ModuleInstance());
}

std::string Grade::SettingsText() const {
  std::lock_guard own(mutex_);
  std::lock_guard host(HostLock());
  // A newly created map supplies the block that the grade's settings are compared with. Being
  // declared after the locks, it is deleted while they are still held.
  std::unique_ptr<Texmap, HostObjectDeleter> fresh(prepared_.session->CreateMap());
  if (!fresh) throw Failure("the plug-in module could not create a map to compare with", "reinstall huewright");
  return NonDefaultSettingsText(prepared_.session->Block(), *fresh->GetParamBlock(0), *prepared_.catalog,
                                prepared_.time);
}

// SettingsText takes both locks itself and releases them before the file is written; holding
// mutex_ here would deadlock.
void Grade::SaveSettings(const std::string& path) const { WriteSettingsFile(path, SettingsText()); }

void Grade::SaveScene(const std::string& path) {
  std::lock_guard own(mutex_);
  std::lock_guard host(HostLock());
  prepared_.session->SaveSceneFile(path);
}

void Grade::Shade(const StridedPicture& background, const StridedPicture* foreground,
                  const StridedPicture* foregroundB, AlphaMode alpha, const StridedOutput& out, int threads,
                  const RenderViewSettings& view) {
  std::lock_guard own(mutex_);
  const StridedPicture* pictures[3] = {&background, foreground, foregroundB};
  // Takes and releases the host lock itself, so that lock must not be held here. The grade's own
  // lock stays held to the end, which keeps other calls from editing the map or swapping its
  // inputs during shading.
  ShadingInputs inputs(prepared_.session->Map(), pictures, alpha, threads, prepared_.time);
  std::unique_ptr<Texmap, HostObjectDeleter> viewMap;
  {
    std::lock_guard host(HostLock());
    viewMap = MakeRenderView(prepared_.session->Map(), view);
  }
  // Straight into the caller's array when it is packed RGBA, so a 4K picture is not held twice.
  const bool direct = PackedOutput(out);
  std::vector<float> shaded;
  if (!direct) shaded.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
  float* rgba = direct ? reinterpret_cast<float*>(out.data) : shaded.data();
  ShadingRequest request;
  request.width = out.width;
  request.height = out.height;
  request.time = prepared_.time;
  request.threads = threads;
  request.rgbaOut = rgba;
  // A null view map means there is no view to apply, and the grade's map is shaded directly.
  ShadeInParallel(viewMap ? *viewMap : prepared_.session->Map(), request);
  // Must come before CopyOut, which may drop the alpha needed for the multiplication.
  if (alpha == AlphaMode::premultiplied) Premultiply(rgba, out.width, out.height);
  if (!direct) CopyOut(rgba, out);
}

void Grade::Evaluate(const StridedPicture& background, const StridedPicture* foreground,
                     const StridedPicture* foregroundB, float* rgbaOut, int threads) {
  std::lock_guard own(mutex_);
  const int count = background.width;
  // 40000 samples run as blocks of 16384, 16384 and 7232, and a count of 0 leaves rgbaOut
  // untouched. Each block puts its inputs in place and restores the sub-maps before the next.
  for (int first = 0; first < count; first += kEvalBlockSamples) {
    const int block = std::min(kEvalBlockSamples, count - first);
    StridedPicture parts[3];
    const StridedPicture* pictures[3] = {nullptr, nullptr, nullptr};
    const StridedPicture* given[3] = {&background, foreground, foregroundB};
    for (int slot = 0; slot < 3; ++slot) {
      if (given[slot] == nullptr) continue;
      parts[slot] = *given[slot];
      // Moves along x only, by the same count in every picture. The background's width sets the
      // count and each part's width is overwritten with the block size, so a foreground must hold
      // at least as many samples as the background.
      parts[slot].data += first * parts[slot].pixelStride;
      parts[slot].width = block;
      pictures[slot] = &parts[slot];
    }
    ShadingInputs inputs(prepared_.session->Map(), pictures, AlphaMode::straight, threads, prepared_.time);
    ShadingRequest request;
    request.width = block;
    request.height = 1;
    request.time = prepared_.time;
    request.threads = threads;
    request.spanPixels = 1024;
    request.rgbaOut = rgbaOut + static_cast<std::size_t>(first) * 4;
    ShadeInParallel(prepared_.session->Map(), request);
  }
}

void Grade::WriteLut(const std::string& path, const std::string& sizeText, const std::string& domainText,
                     const std::string& shaperText, const std::string& formatText, int threads) {
  std::lock_guard own(mutex_);
  // The lut command samples the map of a scene: this grade saved as one, in a folder of our own.
  char folder[] = "/tmp/huewright-lut-XXXXXX";
  // mkdtemp replaces the X's in the array itself, so folder holds the real name from here on.
  // Cleanup is set up right after, and removes the folder even when saving or sampling throws; its
  // error code keeps a failed removal from throwing out of the destructor.
  if (mkdtemp(folder) == nullptr) throw Failure("cannot make a temporary folder for the LUT", "check /tmp");
  const std::string scene = std::string(folder) + "/grade.hws";
  struct Cleanup {
    std::string folder;
    ~Cleanup() {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  } cleanup{folder};
  {
    std::lock_guard host(HostLock());
    prepared_.session->SaveSceneFile(scene);
  }
  LutOptions options;
  options.setup.modulePath = prepared_.session->Module().Path();
  options.setup.scenePath = scene;
  // Passes on the grade's own time, so the LUT is sampled at the moment its other operations use.
  options.setup.timeText = std::to_string(prepared_.time);
  options.sizeText = sizeText;
  options.domainText = domainText;
  options.shaperText = shaperText;
  options.formatText = formatText;
  options.threadsText = std::to_string(threads);
  options.outputPath = path;
  options.commandLine = {"python", "grade.lut"};
  options.quiet = true;
  // The earlier host lock ended with its block, so it can be taken again here; it is then held for
  // the whole LUT run.
  std::lock_guard host(HostLock());
  RunLut(options);
}

std::string GradeModulePath() {
  // A non-empty variable wins and is returned without checking that the file exists; an empty one
  // counts as unset.
  if (const char* fromEnvironment = std::getenv("HUEWRIGHT_MODULE"); fromEnvironment != nullptr && *fromEnvironment) {
    return fromEnvironment;
  }
  Dl_info info{};
  // Looks up the binary that contains this very function, so the search starts from where this
  // code was loaded and not from the working directory.
  if (dladdr(reinterpret_cast<void*>(&GradeModulePath), &info) == 0 || info.dli_fname == nullptr) {
    return "huewright.dlt";
  }
  const std::filesystem::path folder = std::filesystem::path(info.dli_fname).parent_path();
  const std::filesystem::path beside = folder / "huewright.dlt";
  if (std::filesystem::exists(beside)) return beside.string();
  // Three folders up, then bin: a library in /a/b/c/d gives /a/bin/huewright.dlt. The path is
  // tidied as text only and returned whether or not the file exists.
  return (folder / "../../../bin/huewright.dlt").lexically_normal().string();
}
