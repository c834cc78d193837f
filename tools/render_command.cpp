/*
 * Renders a map to an image file, from the option texts to the printed summary. The option texts
 * are parsed first, then PrepareMap supplies the session and its map, the user's images go into
 * the map's slots, and a scene file is saved if asked for. After that the picture size is settled,
 * the map is updated, and shading hands its rows to the writer between Begin and Finish. The
 * session owns the map, so the prepared object must live until the last row is shaded.
 */
#include <algorithm>
#include <cstdio>

#include "sdk/param_block.h"
#include "sdk/stand_in_texmaps.h"
#include "sdk/texmap.h"
#include "tools/commands.h"
#include "tools/image_file_texmap.h"
#include "tools/image_files.h"
#include "tools/image_submap.h"
#include "tools/map_setup.h"
#include "tools/parallel_shading.h"
#include "tools/progress_bar.h"
#include "tools/test_chart.h"
#include "tools/tool_error.h"
#include "tools/value_text.h"

namespace {

// Shaded rows waiting for the file: enough that the threads never wait for the writer.
constexpr std::size_t kRowWindowBytes = 16u << 20;

// A width of 0 means that no size has been chosen yet; RunRender tests for it once the images are
// read.
struct PictureSize {
  int width = 0;
  int height = 0;
};

// Splits at the first x of the lower-cased text, so 1920X1080 also gives 1920 and 1080.
PictureSize ParseSizeOption(const std::string& text) {
  const std::string fix = "give the size as WIDTHxHEIGHT, each 1 to " + std::to_string(ImageTexmap::kMaxSide) +
                          ", e.g. --size 1920x1080";
  const std::string lower = ToLower(text);
  const auto cross = lower.find('x');
  if (cross == std::string::npos) throw UsageError("--size \"" + text + "\" is not WIDTHxHEIGHT", fix);
  const auto width = ParseInt(std::string_view(lower).substr(0, cross));
  const auto height = ParseInt(std::string_view(lower).substr(cross + 1));
  if (!width || !height) throw UsageError("--size \"" + text + "\" is not WIDTHxHEIGHT", fix);
  if (*width < 1 || *height < 1 || *width > ImageTexmap::kMaxSide || *height > ImageTexmap::kMaxSide) {
    throw UsageError("--size \"" + text + "\" is out of range", fix);
  }
  // The cast makes the product 64-bit: 65536 by 65536 is 4294967296, which a 32-bit int cannot
  // hold.
  if (static_cast<long long>(*width) * *height > kMaxImagePixels) {
    throw UsageError("--size \"" + text + "\" is too large", "give at most 268 million pixels, e.g. --size 16384x16384");
  }
  return {*width, *height};
}

}  // namespace

int RunRender(const RenderOptions& options) {
  // Everything that can be refused is checked before the slow work starts.
  const bool sizeGiven = !options.sizeText.empty();
  const RenderViewSettings view = ParseRenderView(options.view);
  PictureSize size = sizeGiven ? ParseSizeOption(options.sizeText) : PictureSize{};
  const int threads = ParseThreadsOption(options.threadsText);
  const SampleDepth depth = options.depthText.empty() ? SampleDepth::formatDefault : ParseSampleDepth(options.depthText);
  ImageFileWriter writer(options.outputPath, depth);

  PreparedMap prepared = PrepareMap(options.setup);
  Texmap& map = prepared.session->Map();

  const struct {
    const std::string& path;
    int slot;
    const char* role;
  } inputs[] = {{options.backgroundPath, 0, "background image"},
                {options.foregroundPath, 1, "foreground image"},
                {options.foregroundBPath, 2, "foreground B image"}};
  for (const auto& input : inputs) {
    if (input.path.empty()) continue;
    RgbaImage image = ReadImageFile(input.path, input.role);
    // The size must be read before the image is moved into the map. Only the background sets it,
    // and --size wins over it.
    if (input.slot == 0 && !sizeGiven) size = {image.width, image.height};
    InstallImage(map, input.slot, std::move(image), std::string(input.role) + " \"" + input.path + "\"",
                 options.sceneNamesImages ? input.path : std::string());
  }
  // Saved after the user's images are in place but before the chart can fill slot 0, so this run's
  // chart stays out of the scene.
  if (!options.saveScenePath.empty()) prepared.session->SaveSceneFile(options.saveScenePath);

  Texmap* background = map.GetSubTexmap(0);
  // Without --size or a background file, an image already in slot 0, as from a loaded scene, gives
  // its own size; otherwise the chart's size is used.
  if (size.width == 0) {
    if (auto* image = dynamic_cast<ImageTexmap*>(background); image != nullptr && image->Width() > 0) {
      size = {image->Width(), image->Height()};
    } else {
      size = {kTestChartWidth, kTestChartHeight};
    }
  }
  // With no background of the user's the chart stands in; it is the tool's default, not part of the scene.
  if (background == nullptr) InstallImage(map, 0, MakeTestChart(size.width, size.height), "the test chart");

  Interval valid = FOREVER;
  map.Update(prepared.time, valid);

  // The rows go to the file as they are shaded, so the render holds a window of rows, not a second picture.
  ShadingRequest request;
  request.width = size.width;
  request.height = size.height;
  request.time = prepared.time;
  request.threads = threads;
  const std::size_t rowBytes = static_cast<std::size_t>(size.width) * 4 * sizeof(float);
  // With 4-byte floats a row of 1920 pixels takes 30720 bytes, so the window holds 546 rows. At
  // 16384 pixels a row takes 262144 bytes and 64 rows fill the window; wider rows keep the floor
  // of 64 and use more memory.
  const int windowRows = static_cast<int>(std::max<std::size_t>(64, kRowWindowBytes / rowBytes));
  writer.Begin(size.width, size.height);
  ShadingResult shading;
  {
    ProgressBar bar("rendering", !options.quiet && ProgressBar::StderrIsTerminal());
    const auto viewMap = MakeRenderView(map, view);  // --view shades a picture about the grade instead
    shading = ShadeRowsInOrder(
        viewMap ? *viewMap : map, request, windowRows,
        [&](int firstRow, int rowCount, const float* rgba) { writer.WriteRows(firstRow, rowCount, rgba); },
        [&](double fraction) { bar.Show(fraction); });
  }
  writer.Finish();

  if (!options.quiet) {
    const double megapixels = static_cast<double>(size.width) * static_cast<double>(size.height) / 1e6;
    const double seconds = shading.seconds;
    const int threadsUsed = shading.threads;
    // A measured time of 0 prints a rate of 0 instead of dividing by it. For example, 1920x1080 in
    // 0.5 s is 2.0736 megapixels, shown as 4.1 a second.
    const double rate = seconds > 0.0 ? megapixels / seconds : 0.0;
    std::printf("huewright: rendered %dx%d on %d thread%s in %.3f s (%.1f megapixels/s, file writing included), wrote %s (%s)\n", size.width,
                size.height, threadsUsed, threadsUsed == 1 ? "" : "s", seconds, rate, options.outputPath.c_str(),
                writer.Description().c_str());
  }
  return 0;
}
