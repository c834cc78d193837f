/*
 * Renders a planned batch with one prepared map, frame after frame, from the options to the exit
 * status. Checks that can fail early come first: tick count, plan, inputs and folders, and only
 * then is the map prepared. In the loop each frame's pictures are read ahead, installed in the
 * map, shaded and written, while foregroundHeld and foregroundBHeld record which stills the map
 * has, so that unchanged ones are not read again. A failure either ends the run or, with
 * --keep-going, is noted and counted towards the final status.
 */
#include "tools/render/batch_render.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "sdk/stand_in_texmaps.h"
#include "sdk/texmap.h"
#include "tools/render/batch_progress.h"
#include "tools/images/color_choice.h"
#include "tools/render/frame_pattern.h"
#include "tools/render/frame_read_ahead.h"
#include "tools/images/image_library_text.h"
#include "tools/session/map_setup.h"
#include "tools/render/progress_bar.h"
#include "tools/render/render_frame.h"
#include "tools/render/run_report.h"
#include "tools/render/test_chart.h"
#include "tools/common/tool_error.h"
#include "tools/common/value_text.h"

// Inputs are recorded as the command line gives them, with patterns and folders not yet expanded
// into files.
RunReport StartRenderReport(const RenderOptions& options, int frames, bool statusLines) {
  RunReport report("render", frames, statusLines, options.json);
  for (const std::string& path : options.backgroundPaths) report.AddInput("background", path);
  report.AddInput("foreground", options.foregroundPath);
  report.AddInput("foregroundB", options.foregroundBPath);
  report.AddInput("scene", options.setup.scenePath);
  for (const std::string& path : options.setup.settingsPaths) report.AddInput("settings", path);
  return report;
}

namespace {

constexpr int kMaxTicksPerFrame = 4800 * 60;  // a minute a frame

// Keeps the status, which goes into the report when the batch stops, and puts the frame number
// before the message.
ToolError InFrame(const BatchFrame& frame, const ToolError& error) {
  return ToolError(error.Status(), "frame " + std::to_string(frame.number) + ": " + error.what(), "");
}

// Inputs that are not there stop the batch before the module loads, rather than at frame 57; every frame that
// misses one is named.
void CheckInputsExist(const std::vector<BatchFrame>& frames) {
  std::string first;
  std::vector<int> missing;
  for (const BatchFrame& frame : frames) {
    const struct {
      const std::string& path;
      const char* role;
    } inputs[] = {{frame.background, "background"}, {frame.foreground, "foreground"}, {frame.foregroundB, "foreground B"}};
    for (const auto& input : inputs) {
      if (input.path.empty() || std::filesystem::is_regular_file(input.path)) continue;
      if (first.empty()) {
        first = "frame " + std::to_string(frame.number) + ": no " + input.role + " image \"" + input.path + "\"";
      }
      missing.push_back(frame.number);
      // One missing input is enough: a frame with two would otherwise be counted and listed twice.
      break;
    }
  }
  if (missing.empty()) return;
  const std::string all = missing.size() == 1 ? "" : " (" + std::to_string(missing.size()) + " of " +
                                                         std::to_string(frames.size()) + " frames miss an input: " +
                                                         FrameNumbersText(missing) + ")";
  throw InputMissing(first + all, "check --frames and the files, or give --keep-going to skip the frames that are missing");
}

void CreateOutputFolders(const std::vector<BatchFrame>& frames) {
  for (const BatchFrame& frame : frames) {
    const std::filesystem::path folder = std::filesystem::path(frame.output).parent_path();
    if (folder.empty()) continue;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Only the error code tells of failure; create_directories also returns false when the folder
    // is already there.
    if (error) {
      throw OutputFailed("cannot make the output folder \"" + folder.string() + "\" (" + error.message() + ")",
                    "choose an output in a writable place");
    }
  }
}

// The pictures a frame reads: a foreground that stays the same from frame to frame is read once.
FrameInputs InputsOf(const RenderOptions& options, const BatchFrame& frame, const std::string& foregroundHeld,
                     const std::string& foregroundBHeld) {
  // An input left empty means that the map keeps the still it has. Paths are compared as text, and
  // the background is asked for every time.
  FrameInputs inputs;
  inputs.background = {frame.background, options.backgroundLayer, "--layer"};
  if (frame.foreground != foregroundHeld) {
    inputs.foreground = {frame.foreground, options.foregroundLayer, "--foreground-layer"};
  }
  if (frame.foregroundB != foregroundBHeld) {
    inputs.foregroundB = {frame.foregroundB, options.foregroundBLayer, "--foreground-b-layer"};
  }
  return inputs;
}

}  // namespace

TimeValue ParseTicksPerFrame(const std::string& text) {
  // Without the option each frame is shaded at the same time of the scene.
  if (text.empty()) return 0;
  const auto value = ParseInt(TrimSpaces(text));
  if (!value || *value < 0 || *value > kMaxTicksPerFrame) {
    throw UsageError("--ticks-per-frame \"" + text + "\" is not a number of ticks from 0 to " +
                         std::to_string(kMaxTicksPerFrame),
                     "give host ticks a frame, 4800 a second: 160 for 30 fps, 192 for 25, 200 for 24");
  }
  return *value;
}

BatchRequest BatchRequestOf(const RenderOptions& options) {
  BatchRequest request;
  request.backgrounds = options.backgroundPaths;
  request.foreground = options.foregroundPath;
  request.foregroundB = options.foregroundBPath;
  request.framesText = options.framesText;
  request.output = options.outputPath;
  return request;
}

int RunBatchRender(const RenderOptions& options, const BatchSetup& setup) {
  if (!options.saveScenePath.empty()) {
    throw UsageError("--save-scene saves the map of one frame, not of a batch",
                     "save the scene from a single-frame render and give it to the batch with --scene");
  }
  const TimeValue ticksPerFrame = ParseTicksPerFrame(options.ticksPerFrameText);
  const std::vector<BatchFrame> frames = PlanBatch(BatchRequestOf(options));
  // With --keep-going a missing input fails only its own frame, inside the loop.
  if (!options.keepGoing) CheckInputsExist(frames);
  CreateOutputFolders(frames);

  // The module is loaded and the map set up once; each frame brings its own pictures.
  PreparedMap prepared = PrepareMap(options.setup);
  // A reference into the session that prepared holds, so prepared has to outlive the loop.
  Texmap& map = prepared.session->Map();
  const auto viewMap = MakeRenderView(map, setup.view);

  // Started after the map is ready, so the frames per second leave out the loading.
  const auto start = std::chrono::steady_clock::now();
  // Status lines are for output that goes to a file or a pipe; on a terminal the progress line
  // takes their place.
  RunReport report =
      StartRenderReport(options, static_cast<int>(frames.size()), !options.quiet && !ProgressBar::StderrIsTerminal());
  std::vector<int> failed;
  std::vector<std::string> staleOutputs;  // of skipped frames, left from an earlier run
  ExitStatus worst = ExitStatus::success;  // the most serious status among the skipped frames
  int written = 0;
  int threadsUsed = 0;
  std::string description, firstOutput, lastOutput;
  std::string foregroundHeld, foregroundBHeld;  // the stills the map holds
  // The next frame is read on another thread while this one is shaded and written: at most two frames' pictures
  // and a window of shaded rows are held at a time. A still that stays the same from frame to frame is read once.
  const bool keepOthers = !options.onlyLayer && !frames.empty() && ImageFileWriter::HoldsOtherChannels(frames[0].output);
  // Compares with the frame before in the plan and not with what the map holds, because the
  // reading runs ahead of the installing. For three frames with the same still, the first asks for
  // it and the other two leave it empty.
  const auto inputsFor = [&](std::size_t i) {
    const std::string& previousForeground = i == 0 ? std::string() : frames[i - 1].foreground;
    const std::string& previousForegroundB = i == 0 ? std::string() : frames[i - 1].foregroundB;
    FrameInputs inputs = InputsOf(options, frames[i], i == 0 ? foregroundHeld : previousForeground,
                                  i == 0 ? foregroundBHeld : previousForegroundB);
    inputs.background.keepOthers = keepOthers;
    return inputs;
  };
  // Filled before the reading starts and left unchanged after, as the reading thread uses it
  // beside this one.
  std::vector<FrameInputs> inputsRead(frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) inputsRead[i] = inputsFor(i);
  bool notedChannelsLeftOut = false;  // said once a batch
  {
    // The inner scope ends the progress line, through its destructor, before the summary is
    // printed.
    BatchProgress progress(static_cast<int>(frames.size()), !options.quiet && ProgressBar::StderrIsTerminal());
    const auto read = [&](std::size_t i) { return ReadFramePictures(inputsRead[i], setup.color, setup.threads); };
    FrameReadAhead<FramePictures>::Run(frames.size(), read, [&](std::size_t i, const auto& take, const auto& readNext) {
      const BatchFrame& frame = frames[i];
      const auto frameStart = std::chrono::steady_clock::now();
      try {
        ImageFileWriter writer(frame.output, setup.output);
        FramePictures pictures = take();
        // A copy, because a still may have to be added, while inputsRead keeps what was read
        // ahead.
        FrameInputs inputs = inputsRead[i];
        // A still the frame before was to leave in the map, had it not failed, is read now.
        if (inputs.foreground.path.empty() && frame.foreground != foregroundHeld) {
          // Say frames 1 and 2 share a still and frame 1 fails: frame 2 was planned without it,
          // but foregroundHeld is now empty and differs from the path, so the still is asked for
          // here.
          inputs.foreground = {frame.foreground, options.foregroundLayer, "--foreground-layer"};
        }
        if (inputs.foregroundB.path.empty() && frame.foregroundB != foregroundBHeld) {
          inputs.foregroundB = {frame.foregroundB, options.foregroundBLayer, "--foreground-b-layer"};
        }
        if (inputs.foreground.path != inputsRead[i].foreground.path ||
            inputs.foregroundB.path != inputsRead[i].foregroundB.path) {
          // Only the added stills are read; the background and any other picture read ahead stay
          // as they are.
          FrameInputs stills;
          stills.foreground = inputs.foreground.path != inputsRead[i].foreground.path ? inputs.foreground : FrameInput{};
          stills.foregroundB =
              inputs.foregroundB.path != inputsRead[i].foregroundB.path ? inputs.foregroundB : FrameInput{};
          FramePictures read = ReadFramePictures(stills, setup.color, setup.threads);
          // Slots 1 and 2 are foreground and foreground B. An empty slot must not overwrite a
          // picture already read.
          for (int slot : {1, 2}) {
            if (read.pictures[slot]) pictures.pictures[slot] = std::move(read.pictures[slot]);
          }
        }
        const FrameSource source = InstallFramePictures(map, std::move(pictures), inputs);
        if (!options.quiet && !notedChannelsLeftOut) {
          const std::string note = ChannelsLeftOutNote(source, inputs, options.onlyLayer);
          if (!note.empty()) {
            notedChannelsLeftOut = true;
            progress.Clear();
            ToolStderr(note);
          }
        }
        foregroundHeld = frame.foreground;
        foregroundBHeld = frame.foregroundB;
        readNext();  // the map holds this frame's pictures now; the next one's come in beside them

        // The size: --size, else the background's (read now or held by the scene), else the chart's.
        FrameRequest request;
        request.width = kTestChartWidth;
        request.height = kTestChartHeight;
        if (setup.width > 0) {
          request.width = setup.width;
          request.height = setup.height;
        } else if (auto* image = dynamic_cast<ImageTexmap*>(map.GetSubTexmap(0)); image != nullptr && image->Width() > 0) {
          request.width = image->Width();
          request.height = image->Height();
        }
        // Worked in long long so that the product does not overflow an int: frame 101 at 160 ticks
        // lies 16160 ticks after the prepared time. With 0 ticks the frame number has no effect.
        request.time = static_cast<TimeValue>(prepared.time + static_cast<long long>(frame.number) * ticksPerFrame);
        request.threads = setup.threads;
        request.shaded = viewMap.get();
        request.progress = [&](double fraction) { progress.Show(static_cast<int>(i), fraction); };
        std::string tag;
        ColorConversion toOutput;
        // tag is handed to ToOutputSpace first and copied into the request afterwards. The request
        // only points at toOutput, which must live until RenderFrame returns.
        if (setup.color != nullptr) toOutput = setup.color->ToOutputSpace(source.traits.colorSpace, tag);
        request.outputConversion = &toOutput;
        request.outputColorSpace = tag;
        writer.SetGradeText(GradeSettingsText(prepared, request.time));
        const ShadingResult shading = RenderFrame(map, request, source, writer);
        threadsUsed = std::max(threadsUsed, shading.threads);
        description = writer.Description();
        // Counts written frames and keeps the first path, so the summary can name the first and
        // last outputs even when frames around them were skipped.
        if (written++ == 0) firstOutput = frame.output;
        lastOutput = frame.output;
        report.FrameDone(frame.number, frame.output,
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count());
      } catch (const ToolError& error) {
        foregroundHeld.clear();  // a failed frame may have left any of its pictures in the map
        foregroundBHeld.clear();
        // The writer replaces the output only once it is whole, so a file there now is an earlier run's.
        std::error_code ignored;
        const bool stale = std::filesystem::exists(frame.output, ignored);
        report.FrameFailed(frame.number, frame.output, error, stale ? frame.output : "");
        // A usage error ends the batch even with --keep-going.
        if (!options.keepGoing || error.Status() == ExitStatus::usage) {
          const ToolError stop = InFrame(frame, error);
          report.SetThreads(threadsUsed);
          // The report is finished here because the throw skips the code after the loop.
          report.Finish(stop.Status(), stop.what());
          throw stop;
        }
        // Wipes the bar first so the message starts on an empty line; the next Show draws it again
        // at once.
        progress.Clear();
        ToolStderr(ErrorLine(InFrame(frame, error).what()) + "; frame skipped" +
                   (stale ? ", and \"" + frame.output + "\" is still the output of an earlier run" : "") + "\n");
        failed.push_back(frame.number);
        if (stale) staleOutputs.push_back(frame.output);
        worst = MoreSerious(worst, error.Status());
      }
      // Reached for skipped frames too, so the count shown is of frames dealt with, not of frames
      // written.
      progress.Show(static_cast<int>(i) + 1, 0.0);
    });
  }

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  report.SetThreads(threadsUsed);
  report.Finish(worst);
  if (!options.quiet && !options.json) {
    std::printf("huewright: rendered %d frame%s on %d thread%s in %.3f s (%.2f frames/s, file reading and writing "
                "included)",
                written, written == 1 ? "" : "s", threadsUsed, threadsUsed == 1 ? "" : "s", seconds,
                seconds > 0.0 ? written / seconds : 0.0);
    if (written > 0) {
      std::printf(", wrote %s%s%s (%s)", firstOutput.c_str(), written > 1 ? " to " : "",
                  written > 1 ? lastOutput.c_str() : "", description.c_str());
    }
    std::printf("\n");
  }
  if (!failed.empty()) {
    // The plan can follow file names, where 10 sorts before 2, so the numbers are put in order for
    // the message.
    std::vector<int> numbers = failed;
    std::sort(numbers.begin(), numbers.end());
    std::string stale;
    if (!staleOutputs.empty()) {
      stale = "; an earlier run's output remains for " + std::to_string(staleOutputs.size()) + " of them (\"" +
              staleOutputs.front() + "\"" + (staleOutputs.size() > 1 ? ", ..." : "") + "), which is not this grade";
    }
    // Sends the summary out before the error line, since stdout may be buffered and stderr is
    // written directly.
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n",
                 ErrorLine(std::to_string(failed.size()) + " of " + std::to_string(frames.size()) +
                           " frames failed and were skipped (" + FrameNumbersText(numbers) + ")" + stale +
                           "; mend or restore them and render those frames again with --frames")
                     .c_str());
    // Some frames may be written and still the exit code is that of the most serious failure.
    return static_cast<int>(worst);
  }
  return 0;
}
