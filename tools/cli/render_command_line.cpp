// huewright render: its options, help and examples. The render itself runs in the image library.

#include <memory>
#include <string>

#include "tools/cli/commands.h"
#include "tools/cli/option_groups.h"
#include "tools/common/tool_error.h"
#include "tools/images/image_library.h"
#include "tools/render/render_options.h"

// CLI11 binds each option to a field by reference and fills it while parsing, after this function
// has returned. The options are therefore shared, and the action in the returned Subcommand keeps
// them alive, so that object must outlast the parsing. Most values are stored as plain text and
// checked by the render itself, which can then name the option and a remedy in its message.
Subcommand AddRenderCommand(CLI::App& app) {
  auto options = std::make_shared<RenderOptions>();
  CLI::App* command = app.add_subcommand(
      "render",
      "Render a picture. Each given image becomes that input's sub-map, sampled by UV at pixel centres, so images of "
      "different sizes are fine; an input without an image is its constant colour, and without a background image "
      "the built-in test chart (colour ramps, grey ramps, skin-like and saturated patches) is the background.");
  // One use takes one or more values and repeated uses add up, so "--background a.png b.png" and
  // "--background a.png --background b.png" both store two entries. Folders, wildcards and
  // patterns are stored as typed; nothing is expanded here.
  command
      ->add_option("--background", options->backgroundPaths,
                   "Background image (input 1), e.g. --background photo.png; several files, a folder, a wildcard "
                   "('plates/*.exr') or a frame pattern (shot.####.exr: one digit a '#', a lone '#' is four; "
                   "shot.@@@@.exr; shot.%04d.exr) make a batch, each picture a frame")
      ->type_name("IMG")
      ->expected(1, -1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  AddForegroundOptions(*command, options->foregroundPath, options->foregroundBPath);
  AddMapSetupOptions(*command, options->setup);
  // The option is kept in a variable because the next flag names it as its requirement.
  CLI::Option* saveScene =
      command
          ->add_option("--save-scene", options->saveScenePath,
                       "Save the map with its settings and images as a scene, e.g. --save-scene grade.hws")
          ->type_name("FILE");
  // needs() makes the parser itself refuse this flag without --save-scene, so the render does not
  // have to check the pair.
  command
      ->add_flag("--scene-names-images", options->sceneNamesImages,
                 "With --save-scene, store the image files' names (relative to the scene when beside or "
                 "below it) instead of their pixels; loading the scene reads them again, e.g. "
                 "--save-scene grade.hws --scene-names-images")
      ->needs(saveScene);
  // Empty text means not given: RunRender then takes the size from the background image or the
  // chart once the inputs are installed. ParseSizeOption checks any other text.
  command
      ->add_option("--size", options->sizeText,
                   "Output size (default: the background image's, or 1024x576 for the chart), e.g. --size 1920x1080")
      ->type_name("WxH");
  AddThreadsOption(*command, options->threadsText);
  // No needs() ties this to --background. RunRender refuses a layer without an image, but has to
  // let it pass for a batch, where the single background path is empty.
  command
      ->add_option("--layer", options->backgroundLayer,
                   "Layer of the background image to take R, G, B and A (or Y) from, e.g. --layer diffuse "
                   "for diffuse.R, diffuse.G, ... (default: the channels outside any layer)")
      ->type_name("NAME");
  // RunRender combines this with the writer's answer: other channels are kept only when the flag
  // is absent and the output can hold them.
  command->add_flag("--only-layer", options->onlyLayer,
                    "Write the graded layer alone; without it an OpenEXR output also carries every other "
                    "channel of the background through unchanged (names, order, data formats), e.g. "
                    "--layer diffuse --only-layer");
  // As with --layer, a name given without its image is refused in RunRender, before the map is
  // prepared; the same goes for the foreground B layer.
  command
      ->add_option("--foreground-layer", options->foregroundLayer,
                   "Layer of the foreground image, e.g. --foreground-layer specular")
      ->type_name("NAME");
  command
      ->add_option("--foreground-b-layer", options->foregroundBLayer,
                   "Layer of the foreground B image, e.g. --foreground-b-layer mask")
      ->type_name("NAME");
  // When this is empty, ParseOutputSettings leaves the depth at its default instead of parsing the
  // text.
  command
      ->add_option("--depth", options->depthText,
                   "Data format of the output: 8 or 16 (png), 8 (jpg), 8, 16, half or float (tif), half or "
                   "float (exr); default: the background image's where the format holds it, e.g. --depth 16")
      ->type_name("D");
  // Two flags give three states: add alpha, drop it, or, with neither, leave the setting at its
  // default. Giving both is accepted by the parser and refused in ParseOutputSettings.
  command->add_flag("--alpha", options->alpha,
                    "Write the map's alpha even when the background image has none (png, tif, exr), e.g. --alpha");
  command->add_flag("--no-alpha", options->noAlpha,
                    "Write RGB only, even when the background image has alpha, e.g. --no-alpha");
  command
      ->add_option("--compression", options->compressionText,
                   "Output compression (default: the background image's when the formats match, else the "
                   "format's own), e.g. --compression piz")
      ->type_name("NAME");
  // Passed to CheckOutputPaths together with the output, the scene to save and the input paths.
  command->add_flag("--force", options->force,
                    "Let the output replace an input file (two outputs to one file stay refused), e.g. --force");
  // The three view options fill one group that ParseRenderView reads as a whole near the start of
  // RunRender, so a bad value is reported before any image is installed.
  command
      ->add_option("--view", options->view.viewText,
                   "What to show: graded (default); ranges, the weights of the shadows (blue), midtones "
                   "(green) and highlights (red) that the grade's range adjustments give each pixel, so a "
                   "deep shadow is blue, a middle grey green, a highlight red and a pixel between two ranges "
                   "their mix; split, the ungraded background left of the line beside the graded picture; "
                   "difference, |graded - ungraded| times the scale, alpha 1. E.g. --view ranges")
      ->type_name("VIEW");
  // For a picture 10 pixels wide, 0.3 puts the line at x = 3. The centres 0.5, 1.5 and 2.5 lie
  // left of it, so three columns stay ungraded.
  command
      ->add_option("--split", options->view.splitText,
                   "With --view split: where the line lies, 0 (all graded) to 1 (all ungraded) across the "
                   "picture; pixels whose centre lies left of it are ungraded (default 0.5), e.g. --split 0.3")
      ->type_name("F");
  // With the default gain of 4, a graded 0.55 over an ungraded 0.5 shows as 0.2.
  command
      ->add_option("--difference-scale", options->view.differenceScaleText,
                   "With --view difference: the gain on the difference (default 4), e.g. --difference-scale 10")
      ->type_name("K");
  // The step need not land on the last frame: 1001-1100x2 means 1001, 1003 and so on to 1099,
  // which is 50 frames.
  command
      ->add_option("--frames", options->framesText,
                   "Frames of a batch: FIRST-LAST, FIRST-LASTxSTEP or a comma list; without it a pattern "
                   "takes the frames on disk, e.g. --frames 1001-1100x2")
      ->type_name("LIST");
  // At 200 ticks per frame, frame 48 falls at 9600 ticks, or 2 seconds; with --time 4800 added it
  // is 14400.
  command
      ->add_option("--ticks-per-frame", options->ticksPerFrameText,
                   "Host time of frame n: n times T ticks, plus --time (4800 ticks a second: 200 is 24 fps, "
                   "192 is 25 fps, 160 is 30 fps), so keyed settings animate over a sequence, e.g. "
                   "--ticks-per-frame 200")
      ->type_name("T");
  // Matters to a batch alone: for a single picture RunRender rethrows the error whatever this flag
  // says.
  command->add_flag("--keep-going", options->keepGoing,
                    "In a batch, report a frame that cannot be read or written, skip it and go on; the exit "
                    "status is then the most serious among the skipped frames (3 missing, 4 damaged, 5 not "
                    "written, 1 other), e.g. --keep-going");
  // Both names go into one ColorChoice with the configuration path below, so they are resolved
  // against the same configuration.
  AddColorSpaceOptions(
      *command, options->colorSpaceIn, options->colorSpaceOut,
      {.in = "Grade in this colour space: each picture is converted into it from the space its "
             "file states (huewright info --colorspaces lists the names), e.g. --colorspace-in linear",
       .out = "Write the output in this colour space, converted from the grading space and tagged "
              "so (default: as graded, tagged as the input was), e.g. --colorspace-out sRGB"});
  AddColorConfigOption(*command, options->colorConfigPath);
  AddReportOptions(*command, options->quiet, options->json, "No progress bar and no summary line, e.g. --quiet",
                   "At the end print one JSON object on standard output instead of the summary line: the inputs, the "
                   "outputs, each frame done or failed (its reason and exit status) and the times, e.g. --json");
  AddOutputOption(*command, options->outputPath,
                  "Output picture, .png .jpg .tif or .exr (written whole or not at all), e.g. -o out.png; for a batch "
                  "a frame pattern (out/shot.####.exr) or a folder (out/)");
  // The formats' section comes from the image library, opened only when the help is shown.
  command->footer([] {
    // In the examples, --time 4800 is one second of host time, which is frame 30 at 160 ticks per
    // frame.
    std::string text(
        "Examples:\n"
        "  huewright render -o chart.png\n"
        "  huewright render --preset demo --size 1920x1080 -o demo.png\n"
        "  huewright render --background photo.jpg --set lowTintValue=0.6 --set lowTintStrength=0.4 -o graded.png\n"
        "  huewright render --background a.png --foreground b.exr --set redSource=FG --save-scene mix.hws -o mix.exr\n"
        "  huewright render --scene mix.hws --time 4800 -o frame30.exr\n"
        "  huewright render --background plates/shot.####.exr --frames 1001-1100 --settings shot.grade -o out/shot.####.exr\n"
        "  huewright render --background plates/ --keep-going -o graded/\n"
        "  huewright render --background photo.png --colorspace-in linear --colorspace-out sRGB -o graded.png\n"
        "  huewright render --background beauty.exr --layer diffuse --compression piz -o graded.exr\n"
        "Values are used as stored: 8- and 16-bit samples map to 0..1, float formats keep values outside 0..1, no "
        "colour-space conversion unless --colorspace-in or --colorspace-out asks for one; the map sees straight colour (premultiplied files are divided by alpha on the way "
        "in and multiplied again on the way out).\n");
    // An image library that cannot be opened must not cost the user the help: the error line takes
    // the place of the formats' section, and the options and examples still appear.
    try {
      text += ImageLibrary().formatsHelp();
    } catch (const ToolError& error) {
      text += ErrorLine(error.what()) + "\n";
    }
    return text;
  });
  // The lambda copies the shared pointer, not the options, so it sees the values that parsing has
  // filled in by the time it runs.
  return {command, [options](const ToolCommandLine& tool) {
            // The module path belongs to the tool's own command line, so it is only known here and
            // not when the options are declared.
            options->setup.modulePath = tool.modulePath;
            // RunRender reads the singular path for its layer and overwrite checks. With several
            // entries it stays empty, and backgroundPaths keeps the full list in either case.
            if (options->backgroundPaths.size() == 1) options->backgroundPath = options->backgroundPaths.front();
            return ImageLibrary().runRender(*options);
          }};
}
