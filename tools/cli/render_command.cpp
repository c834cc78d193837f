/*
 * Renders one picture from the command's options, or hands the request on as a batch. Options are
 * parsed and output paths checked first; then the map is prepared, the input images are installed
 * in it, the size is settled and RenderFrame shades into the writer. The run report is started
 * before the map is prepared and is finished on success as well as on a ToolError, which is then
 * thrown on to the caller.
 */
#include <cstdio>

#include "sdk/param_block.h"
#include "sdk/stand_in_texmaps.h"
#include "sdk/texmap.h"
#include "tools/render/batch_render.h"
#include "tools/images/color_choice.h"
#include "tools/cli/render_command.h"
#include "tools/images/image_file_texmap.h"
#include "tools/images/image_files.h"
#include "tools/images/image_library_text.h"
#include "tools/images/image_submap.h"
#include "tools/session/map_setup.h"
#include "tools/render/output_paths.h"
#include "tools/render/parallel_shading.h"
#include "tools/render/progress_bar.h"
#include "tools/render/render_frame.h"
#include "tools/render/run_report.h"
#include "tools/render/test_chart.h"
#include "tools/common/tool_error.h"
#include "tools/common/value_text.h"

namespace {

// 0x0 stands for a size that was not given; ParseSizeOption returns sides of at least 1.
struct PictureSize {
  int width = 0;
  int height = 0;
};

// Lower-cases the text first so that a capital X separates too: "1920X1080" splits at index 4 into
// 1920 and 1080. Each refusal is a UsageError that quotes the text as the user typed it.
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
  // Both sides can be within their own limit while the picture is still too large. The product is
  // formed in 64 bits so that it cannot overflow an int; 16384x16384, for example, is 268,435,456
  // pixels.
  if (static_cast<long long>(*width) * *height > kMaxImagePixels) {
    throw UsageError("--size \"" + text + "\" is too large", "give at most 268 million pixels, e.g. --size 16384x16384");
  }
  return {*width, *height};
}

// Fields whose option was not given keep the defaults of OutputSettings. The compression is handed
// on as text, empty or not, without a check here.
OutputSettings ParseOutputSettings(const RenderOptions& options) {
  OutputSettings settings;
  if (!options.depthText.empty()) settings.depth = ParseSampleDepth(options.depthText);
  if (options.alpha && options.noAlpha) throw UsageError("--alpha and --no-alpha contradict each other", "give one");
  if (options.alpha) settings.alpha = OutputSettings::Alpha::add;
  if (options.noAlpha) settings.alpha = OutputSettings::Alpha::drop;
  settings.compression = options.compressionText;
  return settings;
}

// The option name stored with each input is what RunRender quotes when a layer is given without
// its image.
FrameInputs FrameInputsOf(const RenderOptions& options) {
  FrameInputs inputs;
  inputs.background = {options.backgroundPath, options.backgroundLayer, "--layer"};
  inputs.foreground = {options.foregroundPath, options.foregroundLayer, "--foreground-layer"};
  inputs.foregroundB = {options.foregroundBPath, options.foregroundBLayer, "--foreground-b-layer"};
  inputs.namedInScene = options.sceneNamesImages;
  return inputs;
}

}  // namespace

// What is thrown before StartRenderReport goes straight to the caller and is not recorded in the
// report.
int RunRender(const RenderOptions& options) {
  // Everything that can be refused is checked before the slow work starts.
  const bool sizeGiven = !options.sizeText.empty();
  const RenderViewSettings view = ParseRenderView(options.view);
  PictureSize size = sizeGiven ? ParseSizeOption(options.sizeText) : PictureSize{};
  const int threads = ParseThreadsOption(options.threadsText);
  FrameInputs inputs = FrameInputsOf(options);
  for (const FrameInput* input : {&inputs.background, &inputs.foreground, &inputs.foregroundB}) {
    // A batch's backgrounds are several, so no one of them is the background path.
    const bool batchBackgrounds = input == &inputs.background && !options.backgroundPaths.empty();
    if (!input->layer.empty() && input->path.empty() && !batchBackgrounds) {
      throw UsageError(input->layerOption + " \"" + input->layer + "\" names a layer of no image",
                       "give the image too, or leave out " + input->layerOption);
    }
  }
  const ColorChoice color(options.colorSpaceIn, options.colorSpaceOut, options.colorConfigPath);
  // A batch leaves here with the size still 0x0 when none was given, and before the checks of the
  // single output path. It holds a plain pointer to color, which stays alive until RunBatchRender
  // has returned.
  if (IsBatchRequest(BatchRequestOf(options))) {
    BatchSetup batch;
    batch.width = size.width;
    batch.height = size.height;
    batch.threads = threads;
    batch.output = ParseOutputSettings(options);
    batch.view = view;
    batch.color = &color;
    return RunBatchRender(options, batch);
  }
  CheckOutputPaths({{options.outputPath, "-o"}, {options.saveScenePath, "--save-scene"}},
                   {{options.backgroundPath, "the background image"},
                    {options.foregroundPath, "the foreground image"},
                    {options.foregroundBPath, "the foreground B image"},
                    {options.setup.scenePath, "the scene"}},
                   options.force);
  ImageFileWriter writer(options.outputPath, ParseOutputSettings(options));
  // Whether further channels can be kept is asked of the writer, so this has to follow its
  // construction, and it has to come before the inputs are handed to InstallInputImages.
  inputs.background.keepOthers = !options.onlyLayer && writer.HoldsOtherChannels();

  RunReport report = StartRenderReport(options, 1, false);
  // Declared outside the try block because the report and the summary line read it after the block
  // has ended.
  ShadingResult shading;
  try {
    PreparedMap prepared = PrepareMap(options.setup);
    Texmap& map = prepared.session->Map();
    const FrameSource source = InstallInputImages(map, inputs, &color, threads);
    if (!options.quiet) ToolStderr(ChannelsLeftOutNote(source, inputs, options.onlyLayer));
    // The scene is saved before shading starts, so a frame that fails later does not prevent it.
    if (!options.saveScenePath.empty()) prepared.session->SaveSceneFile(options.saveScenePath);

    if (!sizeGiven) {
      // The size is taken from the image in sub-map slot 0, which is why this waits until the
      // inputs are installed. An empty slot, another kind of map or an image of width 0 falls back
      // to the chart's size.
      if (auto* image = dynamic_cast<ImageTexmap*>(map.GetSubTexmap(0)); image != nullptr && image->Width() > 0) {
        size = {image->Width(), image->Height()};
      } else {
        size = {kTestChartWidth, kTestChartHeight};
      }
    }
    const auto viewMap = MakeRenderView(map, view);  // --view shades a picture about the grade instead
    FrameRequest request;
    request.width = size.width;
    request.height = size.height;
    request.time = prepared.time;
    request.threads = threads;
    request.showProgress = !options.quiet && ProgressBar::StderrIsTerminal();
    // The request keeps plain pointers to viewMap and toOutput, so both must live until
    // RenderFrame returns.
    request.shaded = viewMap.get();
    const ColorConversion toOutput = color.ToOutputSpace(source.traits.colorSpace, request.outputColorSpace);
    request.outputConversion = &toOutput;
    // The grade text has to reach the writer before RenderFrame, which is given the writer to
    // output the picture.
    writer.SetGradeText(GradeSettingsText(prepared, request.time));
    shading = RenderFrame(map, request, source, writer);
  } catch (const ToolError& error) {
    // The failed frame is entered before the report is finished with the error's status; the
    // rethrow lets the caller see the same error.
    report.FrameFailed(1, options.outputPath, error);
    report.Finish(error.Status(), error.what());
    throw;
  }
  report.FrameDone(1, options.outputPath, shading.seconds);
  report.SetThreads(shading.threads);
  report.Finish(ExitStatus::success);

  // --json suppresses only this line, while --quiet also turns off the progress bar and the note
  // on channels left out.
  if (!options.quiet && !options.json) {
    const double megapixels = static_cast<double>(size.width) * static_cast<double>(size.height) / 1e6;
    const double seconds = shading.seconds;
    const int threadsUsed = shading.threads;
    // A time of zero gives a rate of 0 instead of a division by zero. 1920x1080 is 2.0736
    // megapixels, so 0.5 s is shown as 4.1 megapixels/s.
    const double rate = seconds > 0.0 ? megapixels / seconds : 0.0;
    std::printf("huewright: rendered %dx%d on %d thread%s in %.3f s (%.1f megapixels/s, file writing included), wrote %s (%s)\n", size.width,
                size.height, threadsUsed, threadsUsed == 1 ? "" : "s", seconds, rate, options.outputPath.c_str(),
                writer.Description().c_str());
  }
  return 0;
}
