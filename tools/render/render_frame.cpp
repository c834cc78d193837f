#include "tools/render/render_frame.h"

#include <algorithm>
#include <array>
#include <vector>

#include "sdk/texmap.h"
#include "tools/images/color_choice.h"
#include "tools/images/image_file_texmap.h"
#include "tools/images/image_submap.h"
#include "tools/render/progress_bar.h"
#include "tools/render/test_chart.h"
#include "tools/common/tool_error.h"

namespace {

// Rows handed to the writer at a time: at least this many, so a hand-over costs little beside the rows' work, and
// at most about this much memory (two runs are held).
constexpr int kMinimumRunRows = 64;
constexpr std::size_t kMaximumRunBytes = 16u << 20;

// Whole blocks of the file, enough for all of its compressing threads.
int RunRows(const ImageFileWriter& writer, int width) {
  const int block = std::max(1, writer.BlockRows());
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4 * sizeof(float);
  const int most = std::max(block, static_cast<int>(kMaximumRunBytes / rowBytes) / block * block);
  int rows = block * std::max(1, writer.BlocksAtOnce());
  if (rows < kMinimumRunRows) rows = (kMinimumRunRows + block - 1) / block * block;
  return std::min(rows, most);
}

struct Slot {
  const FrameInput& input;
  int slot;
  const char* role;
};

std::array<Slot, 3> SlotsOf(const FrameInputs& inputs) {
  return {{{inputs.background, 0, "background image"},
           {inputs.foreground, 1, "foreground image"},
           {inputs.foregroundB, 2, "foreground B image"}}};
}

}  // namespace

FramePictures ReadFramePictures(const FrameInputs& inputs, const ColorChoice* color, int threads) {
  FramePictures read;
  for (const Slot& slot : SlotsOf(inputs)) {
    if (slot.input.path.empty()) continue;
    const std::string role = std::string(slot.role) + " \"" + slot.input.path + "\"";
    InputPicture picture =
        ReadPictureFile(slot.input.path, slot.role, slot.input.layer, slot.input.layerOption, slot.input.keepOthers);
    if (color != nullptr) color->ToGradingSpace(picture, role, threads);
    if (slot.slot == 0) {
      read.source.traits = picture.traits;
      read.source.width = picture.image.width;
      read.source.height = picture.image.height;
      read.source.others = std::move(picture.others);
    }
    read.pictures[slot.slot] = std::move(picture);
  }
  return read;
}

FrameSource InstallFramePictures(Texmap& map, FramePictures&& read, const FrameInputs& inputs) {
  for (const Slot& slot : SlotsOf(inputs)) {
    std::optional<InputPicture>& picture = read.pictures[slot.slot];
    if (!picture) continue;
    const std::string role = std::string(slot.role) + " \"" + slot.input.path + "\"";
    InstallImage(map, slot.slot, std::move(picture->image), role, inputs.namedInScene ? slot.input.path : std::string());
    picture.reset();
  }
  FrameSource source = std::move(read.source);
  // A scene that names its background's file: the output keeps what that file holds, as if it were given.
  if (auto* file = dynamic_cast<ImageFileTexmap*>(map.GetSubTexmap(0)); file != nullptr && source.width == 0) {
    source.traits = ReadPictureTraits(file->File(), "background image");
    source.width = file->Width();
    source.height = file->Height();
  }
  return source;
}

FrameSource InstallInputImages(Texmap& map, const FrameInputs& inputs, const ColorChoice* color, int threads) {
  return InstallFramePictures(map, ReadFramePictures(inputs, color, threads), inputs);
}

ShadingResult RenderFrame(Texmap& map, const FrameRequest& request, const FrameSource& source,
                          ImageFileWriter& writer) {
  // With no background of the user's the chart stands in; it is the tool's default, not part of the scene.
  if (map.GetSubTexmap(0) == nullptr) {
    InstallImage(map, 0, MakeTestChart(request.width, request.height), "the test chart");
  }
  Interval valid = FOREVER;
  map.Update(request.time, valid);

  PictureTraits traits = source.traits;
  if (!request.outputColorSpace.empty()) traits.ChangeColorSpace(request.outputColorSpace);
  if (request.width != source.width || request.height != source.height) {
    traits.x = traits.y = traits.displayX = traits.displayY = traits.displayWidth = traits.displayHeight = 0;
  }
  // The rows go to the file as they are shaded, so the render holds a window of rows, not a second picture.
  ShadingRequest shading;
  shading.width = request.width;
  shading.height = request.height;
  shading.time = request.time;
  shading.threads = request.threads;
  // The other channels belong to the source's pixels: a picture of another size, or a view, holds none of them.
  const bool sameSize = request.width == source.width && request.height == source.height;
  writer.Begin(request.width, request.height, traits,
               sameSize && request.shaded == nullptr ? source.others : nullptr);
  const bool convert = request.outputConversion != nullptr && !request.outputConversion->IsIdentity();
  ShadingResult result;
  {
    ProgressBar bar("rendering", request.showProgress && !request.progress);
    result = ShadeRowsInOrder(
        request.shaded != nullptr ? *request.shaded : map, shading, RunRows(writer, request.width),
        [&](int firstRow, int rowCount, float* rgba) {
          // The shaded rows are converted and premultiplied where they lie in the window: no copy of them is made.
          if (convert) {
            const std::size_t pixels = static_cast<std::size_t>(rowCount) * static_cast<std::size_t>(request.width);
            request.outputConversion->Apply(rgba, pixels, request.threads);
          }
          writer.WriteRowsInPlace(firstRow, rowCount, rgba);
        },
        [&](double fraction) {
          if (request.progress) request.progress(fraction);
          else bar.Show(fraction);
        });
  }
  writer.Finish();
  return result;
}

std::string ChannelsLeftOutNote(const FrameSource& source, const FrameInputs& inputs, bool onlyLayer) {
  if (onlyLayer || inputs.background.keepOthers || source.traits.channelsLeftOut == 0) return "";
  return "huewright: note: the background's other " + std::to_string(source.traits.channelsLeftOut) + " channel" +
         (source.traits.channelsLeftOut == 1 ? " is" : "s are") +
         " left out, as the output's format holds only the graded colour and alpha; write .exr to keep them, or give "
         "--only-layer to say the layer alone is meant\n";
}
