// huewright: renders pictures, evaluates colours and shows the settings of the Huewright map, driving the
// plug-in module exactly as the host does.

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cstdio>
#include <new>
#include <string>

#include "tools/common/atomic_output_file.h"
#include "tools/cli/commands.h"
#include "tools/images/image_library.h"
#include "tools/common/name_suggestions.h"
#include "tools/common/tool_error.h"
#include "tools/common/tool_version.h"

namespace {

const char* const kSubcommands[] = {"render", "eval", "lut", "params", "info", "edit"};

void AddSetupOptions(CLI::App& command, MapSetupOptions& setup, bool withPreset) {
  command.add_option("--scene", setup.scenePath, "Start from a scene saved with render --save-scene, e.g. --scene grade.hws")
      ->type_name("FILE");
  if (withPreset) {
    command.add_option("--preset", setup.presets, "Start from a grade of ours before --settings and --set, e.g. --preset demo")
        ->type_name("NAME")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  }
  command
      .add_option("--settings", setup.settingsPaths,
                  "Apply a grade file of NAME=VALUE lines, as for --set (# comments, blank lines; repeatable; "
                  "--set is applied after it), e.g. --settings shot12.grade")
      ->type_name("FILE")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command
      .add_option("--set", setup.sets,
                  "Set a parameter by internal name (repeatable; huewright params lists them): a number, a list "
                  "index or item text, 0/1/true/false, or r,g,b, e.g. --set blend=0.5 --set globalOperation=Multiply "
                  "--set color1=1,0.5,0")
      ->type_name("NAME=VALUE")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command.add_option("--time", setup.timeText, "Host time in ticks (4800 a second), e.g. --time 160")->type_name("T");
}

void AddForegroundOptions(CLI::App& command, std::string& foregroundPath, std::string& foregroundBPath) {
  command.add_option("--foreground", foregroundPath, "Foreground image (input 2), e.g. --foreground overlay.exr")
      ->type_name("IMG");
  command.add_option("--foreground-b", foregroundBPath, "Foreground B image (input 3), e.g. --foreground-b mask.tif")
      ->type_name("IMG");
}

std::string SubcommandSuggestion(const std::string& word) {
  std::vector<std::string> names(std::begin(kSubcommands), std::end(kSubcommands));
  std::string all;
  for (const std::string& name : names) all += (all.empty() ? "" : ", ") + name;
  return "did you mean " + NearestNames(word, names, 1).front() + "? (subcommands: " + all + ")";
}

}  // namespace

int main(int argc, char** argv) {
  InstallOutputCleanupOnSignals();

  CLI::App app{"huewright: the Huewright colour-correction map outside the host. It loads the plug-in module, "
               "sets the map's parameters by internal name, renders pictures on all cores and evaluates colours.",
               "huewright"};
  app.require_subcommand(1);
  app.set_version_flag("--version", ToolNameAndVersion(), "Print the version and exit, e.g. huewright --version");
  std::string modulePath;
  app.add_option("--module", modulePath,
                 "Plug-in module to load instead of huewright.dlt beside the tool (or $HUEWRIGHT_MODULE), "
                 "e.g. --module /opt/huewright/huewright.dlt")
      ->type_name("FILE");
  app.footer(
      "Examples:\n"
      "  huewright render -o chart.png                 the built-in test chart through the default map\n"
      "  huewright render --preset demo -o demo.png    the chart under our demo grade\n"
      "  huewright render --background photo.jpg --set inputGamma=0.8 -o graded.exr\n"
      "  echo '0.5 0.5 0.5 1  0.5 0.5 0.5 1  0 0 0 1' | huewright eval --set globalOperation=Screen\n"
      "  huewright lut --preset demo -o demo.cube     the demo grade as a 3D LUT\n"
      "  huewright params --scene grade.hws\n"
      "  huewright info\n"
      "  huewright edit --background photo.exr\n"
      "Each subcommand has its own --help.\n"
      "Exit status: 0 success; 2 a usage error (arguments, values); 3 an input is missing; 4 an input is damaged or "
      "unreadable; 5 an output could not be written; 1 anything else. A batch with --keep-going that skipped frames "
      "ends with the most serious of its frames' statuses (1, then 2, 5, 4, 3).");

  RenderOptions render;
  CLI::App* renderCommand = app.add_subcommand(
      "render",
      "Render a picture. Each given image becomes that input's sub-map, sampled by UV at pixel centres, so images of "
      "different sizes are fine; an input without an image is its constant colour, and without a background image "
      "the built-in test chart (colour ramps, grey ramps, skin-like and saturated patches) is the background.");
  renderCommand
      ->add_option("--background", render.backgroundPaths,
                   "Background image (input 1), e.g. --background photo.png; several files, a folder, a wildcard "
                   "('plates/*.exr') or a frame pattern (shot.####.exr: one digit a '#', a lone '#' is four; "
                   "shot.@@@@.exr; shot.%04d.exr) make a batch, each picture a frame")
      ->type_name("IMG")
      ->expected(1, -1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  AddForegroundOptions(*renderCommand, render.foregroundPath, render.foregroundBPath);
  AddSetupOptions(*renderCommand, render.setup, true);
  CLI::Option* saveScene = renderCommand->add_option("--save-scene", render.saveScenePath,
                            "Save the map with its settings and images as a scene, e.g. --save-scene grade.hws")
      ->type_name("FILE");
  renderCommand->add_flag("--scene-names-images", render.sceneNamesImages,
                          "With --save-scene, store the image files' names (relative to the scene when beside or "
                          "below it) instead of their pixels; loading the scene reads them again, e.g. "
                          "--save-scene grade.hws --scene-names-images")
      ->needs(saveScene);
  renderCommand->add_option("--size", render.sizeText,
                            "Output size (default: the background image's, or 1024x576 for the chart), e.g. --size 1920x1080")
      ->type_name("WxH");
  renderCommand->add_option("--threads", render.threadsText, "Threads to shade on (default: all cores), e.g. --threads 4")
      ->type_name("N");
  renderCommand->add_option("--layer", render.backgroundLayer,
                            "Layer of the background image to take R, G, B and A (or Y) from, e.g. --layer diffuse "
                            "for diffuse.R, diffuse.G, ... (default: the channels outside any layer)")
      ->type_name("NAME");
  renderCommand->add_flag("--only-layer", render.onlyLayer,
                          "Write the graded layer alone; without it an OpenEXR output also carries every other "
                          "channel of the background through unchanged (names, order, data formats), e.g. "
                          "--layer diffuse --only-layer");
  renderCommand->add_option("--foreground-layer", render.foregroundLayer,
                            "Layer of the foreground image, e.g. --foreground-layer specular")
      ->type_name("NAME");
  renderCommand->add_option("--foreground-b-layer", render.foregroundBLayer,
                            "Layer of the foreground B image, e.g. --foreground-b-layer mask")
      ->type_name("NAME");
  renderCommand->add_option("--depth", render.depthText,
                            "Data format of the output: 8 or 16 (png), 8 (jpg), 8, 16, half or float (tif), half or "
                            "float (exr); default: the background image's where the format holds it, e.g. --depth 16")
      ->type_name("D");
  renderCommand->add_flag("--alpha", render.alpha,
                          "Write the map's alpha even when the background image has none (png, tif, exr), e.g. --alpha");
  renderCommand->add_flag("--no-alpha", render.noAlpha, "Write RGB only, even when the background image has alpha, e.g. --no-alpha");
  renderCommand->add_option("--compression", render.compressionText,
                            "Output compression (default: the background image's when the formats match, else the "
                            "format's own), e.g. --compression piz")
      ->type_name("NAME");
  renderCommand->add_flag("--force", render.force,
                          "Let the output replace an input file (two outputs to one file stay refused), e.g. --force");
  renderCommand->add_option("--view", render.view.viewText,
                            "What to show: graded (default); ranges, the weights of the shadows (blue), midtones "
                            "(green) and highlights (red) that the grade's range adjustments give each pixel, so a "
                            "deep shadow is blue, a middle grey green, a highlight red and a pixel between two ranges "
                            "their mix; split, the ungraded background left of the line beside the graded picture; "
                            "difference, |graded - ungraded| times the scale, alpha 1. E.g. --view ranges")
      ->type_name("VIEW");
  renderCommand->add_option("--split", render.view.splitText,
                            "With --view split: where the line lies, 0 (all graded) to 1 (all ungraded) across the "
                            "picture; pixels whose centre lies left of it are ungraded (default 0.5), e.g. --split 0.3")
      ->type_name("F");
  renderCommand->add_option("--difference-scale", render.view.differenceScaleText,
                            "With --view difference: the gain on the difference (default 4), e.g. --difference-scale 10")
      ->type_name("K");
  renderCommand->add_option("--frames", render.framesText,
                            "Frames of a batch: FIRST-LAST, FIRST-LASTxSTEP or a comma list; without it a pattern "
                            "takes the frames on disk, e.g. --frames 1001-1100x2")
      ->type_name("LIST");
  renderCommand->add_option("--ticks-per-frame", render.ticksPerFrameText,
                            "Host time of frame n: n times T ticks, plus --time (4800 ticks a second: 200 is 24 fps, "
                            "192 is 25 fps, 160 is 30 fps), so keyed settings animate over a sequence, e.g. "
                            "--ticks-per-frame 200")
      ->type_name("T");
  renderCommand->add_flag("--keep-going", render.keepGoing,
                          "In a batch, report a frame that cannot be read or written, skip it and go on; the exit "
                          "status is then the most serious among the skipped frames (3 missing, 4 damaged, 5 not "
                          "written, 1 other), e.g. --keep-going");
  renderCommand->add_option("--colorspace-in", render.colourSpaceIn,
                            "Grade in this colour space: each picture is converted into it from the space its file "
                            "states (huewright info --colorspaces lists the names), e.g. --colorspace-in linear")
      ->type_name("NAME");
  renderCommand->add_option("--colorspace-out", render.colourSpaceOut,
                            "Write the output in this colour space, converted from the grading space and tagged so "
                            "(default: as graded, tagged as the input was), e.g. --colorspace-out sRGB")
      ->type_name("NAME");
  renderCommand->add_option("--colorconfig", render.colourConfigPath,
                            "OpenColorIO config for the colour spaces (default: $OCIO, else OpenImageIO's built-in "
                            "one), e.g. --colorconfig studio/config.ocio")
      ->type_name("FILE");
  renderCommand->add_flag("--quiet", render.quiet, "No progress bar and no summary line, e.g. --quiet");
  renderCommand->add_flag("--json", render.json,
                          "At the end print one JSON object on standard output instead of the summary line: the "
                          "inputs, the outputs, each frame done or failed (its reason and exit status) and the "
                          "times, e.g. --json");
  renderCommand->add_option("-o,--output", render.outputPath,
                            "Output picture, .png .jpg .tif or .exr (written whole or not at all), e.g. -o out.png; for a "
                            "batch a frame pattern (out/shot.####.exr) or a folder (out/)")
      ->type_name("OUT")
      ->required();
  // The formats' section comes from the image library, opened only when the help is shown.
  renderCommand->footer([] {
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
    try {
      text += ImageLibrary().formatsHelp();
    } catch (const ToolError& error) {
      text += ErrorLine(error.what()) + "\n";
    }
    return text;
  });

  EvalOptions eval;
  CLI::App* evalCommand = app.add_subcommand(
      "eval",
      "Evaluate the map for colours read from standard input: one sample a line, 12 numbers (background r g b a, "
      "foreground r g b a, foreground B r g b a; nan, inf and -inf accepted; blank and # lines skipped). Prints "
      "r g b a of the map's colour a line, as printf %.9g prints them. An input whose map1Enabled, map2Enabled or "
      "map3Enabled is 0 is its constant colour color1, color2 or color3 with alpha 1 instead. A malformed line stops "
      "with an error naming it (exit status 4) after the results of the lines before it.");
  AddSetupOptions(*evalCommand, eval.setup, true);
  evalCommand->add_option("--threads", eval.threadsText, "Threads to evaluate on (default: all cores), e.g. --threads 1")
      ->type_name("N");
  evalCommand->add_flag("--rgb", eval.rgb,
                        "A line is the background colour alone, r g b or r g b a (alpha 1 when left out); the "
                        "foregrounds are --foreground and --foreground-b, e.g. --rgb");
  evalCommand->add_option("--foreground", eval.foregroundText,
                          "With --rgb: the foreground colour of every line, r,g,b or r,g,b,a (default 0,0,0,1), "
                          "e.g. --foreground 1,0.5,0")
      ->type_name("R,G,B[,A]");
  evalCommand->add_option("--foreground-b", eval.foregroundBText,
                          "With --rgb: the foreground B colour of every line (default 0,0,0,1), e.g. --foreground-b 0,0,1,0.5")
      ->type_name("R,G,B[,A]");
  evalCommand->footer(
      "Examples:\n"
      "  echo '0.5 0.5 0.5 1  0.5 0.5 0.5 1  0 0 0 1' | huewright eval --set globalOperation=Screen\n"
      "  echo '0.5 0.5 0.5' | huewright eval --rgb --foreground 0.5,0.5,0.5 --set globalOperation=Screen\n"
      "  huewright eval --scene grade.hws < samples.txt > colours.txt");

  LutOptions lut;
  CLI::App* lutCommand = app.add_subcommand(
      "lut",
      "Write the map's grade as a 3D LUT for compositors, editing suites and OpenColorIO: the map is shaded over an "
      "RGB lattice with the lattice as the background, and the red, green and blue it gives are written, red "
      "varying fastest. A LUT holds only a grade that depends on the background's colour alone: a channel that "
      "reads a foreground image, or the background's alpha, is refused. It keeps RGB only (alpha is dropped), and "
      "readers clamp input values outside the domain to it.");
  AddSetupOptions(*lutCommand, lut.setup, true);
  lutCommand->add_option("--size", lut.sizeText, "Lattice points a side, 2 to 129 (default 65), e.g. --size 33")
      ->type_name("N");
  lutCommand->add_option("--domain", lut.domainText,
                         "Input range the lattice spans (default 0,1); wider for footage beyond 0..1, e.g. --domain -0.1,8")
      ->type_name("MIN,MAX");
  lutCommand->add_option("--shaper", lut.shaperText,
                         "The 1D stage before the lattice: auto (default) tries each below and keeps the one whose "
                         "file is closest to the map; curve puts the grade's own per-channel curves (input levels "
                         "and the channel operations that read one channel) there; log spends the points evenly "
                         "over the top 8 stops of a wide domain; none, e.g. --shaper log")
      ->type_name("auto|curve|log|none");
  lutCommand->add_option("--format", lut.formatText,
                         "cube (one .cube, with the shaper as a 1D table before the 3D one, as OpenColorIO reads "
                         "it), cube3d (the 3D table alone, for readers such as ffmpeg that take no shaper), cube-pair "
                         "(the 3D table and the shaper in NAME.shaper.cube beside it, for readers that take one "
                         "table a file), clf (the Academy's Common LUT Format, tetrahedral) or hald (a 16-bit PNG "
                         "Hald picture for ImageMagick and image editors, --size a square such as 64); default from "
                         "the output's extension, e.g. --format clf")
      ->type_name("F");
  lutCommand->add_option("--lattice", lut.latticeText,
                         "fitted (default, up to 65 points a side): the lattice values that bring a reader's "
                         "interpolation closest to the map throughout each cell; exact: the map's own colours at the "
                         "lattice points, e.g. "
                         "--lattice exact")
      ->type_name("fitted|exact");
  lutCommand->add_option("--colorspace-in", lut.colourSpaceIn,
                         "Grade in this colour space: the LUT converts its input into it before the grade and back "
                         "after it (huewright info --colorspaces lists the names), e.g. --colorspace-in ACEScct")
      ->type_name("NAME");
  lutCommand->add_option("--colorspace-out", lut.colourSpaceOut,
                         "The colour space of the LUT's output, converted from the grading space (default: the "
                         "grading space); also its input's space unless --source-space names another, e.g. "
                         "--colorspace-out ACEScg")
      ->type_name("NAME");
  lutCommand->add_option("--source-space", lut.sourceSpace,
                         "The colour space of the pictures the LUT is for (default: the --colorspace-out space), "
                         "e.g. --source-space lin_srgb")
      ->type_name("NAME");
  lutCommand->add_option("--colorconfig", lut.colourConfigPath,
                         "OpenColorIO config for the colour spaces (default: $OCIO, else OpenImageIO's built-in "
                         "one), e.g. --colorconfig studio/config.ocio")
      ->type_name("FILE");
  lutCommand->add_option("--ocio-look", lut.ocioLook,
                         "Also write NAME.ocio beside the LUT: an OpenColorIO config with a look of this name that "
                         "applies the LUT in its input's colour space, e.g. --ocio-look shot_grade")
      ->type_name("NAME");
  lutCommand->add_option("--threads", lut.threadsText, "Threads to shade on (default: all cores), e.g. --threads 4")
      ->type_name("N");
  lutCommand->add_flag("--quiet", lut.quiet, "No summary lines, e.g. --quiet");
  lutCommand->add_flag("--json", lut.json,
                       "At the end print one JSON object on standard output instead of the summary lines: the "
                       "inputs, the output, the lattice, the error figures against the map and the times, e.g. --json");
  lutCommand->add_option("--made-from", lut.madeFrom,
                         "What the file's notes name as the grade's source instead of this command line (for "
                         "programs that run lut on a scene of their own), e.g. --made-from \"edit of shot.exr\"")
      ->type_name("TEXT");
  lutCommand->add_option("-o,--output", lut.outputPath, "Output LUT file (written whole or not at all), e.g. -o grade.cube")
      ->type_name("OUT")
      ->required();
  lutCommand->footer(
      "Examples:\n"
      "  huewright lut --preset demo -o demo.cube\n"
      "  huewright lut --scene grade.hws --size 33 -o grade.cube\n"
      "  huewright lut --set inputGamma=0.8 --domain 0,16 --shaper log -o wide.cube\n"
      "  huewright lut --preset demo --colorspace-in ACEScct --colorspace-out ACEScg --domain 0,16 -o linear.cube\n"
      "  huewright lut --preset demo --format clf -o demo.clf\n"
      "  huewright lut --preset demo --format cube-pair -o demo.cube     (ffmpeg: lut1d=demo.shaper.cube,lut3d=demo.cube)\n"
      "  huewright lut --preset demo --format hald -o demo-hald.png      (convert photo.png demo-hald.png -hald-clut out.png)\n"
      "  huewright lut --preset demo --ocio-look demo -o demo.cube       (oiiotool --colorconfig demo.ocio ...)\n"
      "  ocioconvert --lut demo.cube photo.png graded.png     (OpenColorIO applying it)\n"
      "After writing, the file is applied as a reader applies it to the lattice cells' centres and random colours "
      "and compared with the map: the mean, 99.9th percentile and largest difference are printed in 8-bit codes.");

  ParamsOptions params;
  CLI::App* paramsCommand = app.add_subcommand(
      "params", "List the map's 50 parameters: ID, internal name, display name, type, value, default, range, items.");
  AddSetupOptions(*paramsCommand, params.setup, true);
  paramsCommand->add_option("--write-settings", params.writeSettingsPath,
                            "Write the settings that differ from the defaults as a grade file for --settings "
                            "instead of listing, e.g. --write-settings shot12.grade")
      ->type_name("FILE");
  paramsCommand->add_flag("--json", params.json,
                          "Print the parameters as one JSON document (typed values, defaults, ranges, items), e.g. --json");
  paramsCommand->footer(
      "Examples:\n"
      "  huewright params\n"
      "  huewright params --scene grade.hws --time 160\n"
      "  huewright params --preset demo\n"
      "  huewright params --scene grade.hws --write-settings shot12.grade");

  EditOptions edit;
  CLI::App* editCommand = app.add_subcommand(
      "edit",
      "Edit the map in the browser: serves the map's own panel and a live preview of the background on 127.0.0.1 "
      "and [::1] and prints the address to open (it holds a secret token). The pictures and the scene given here "
      "may lie anywhere (a scene names its pictures wherever they are); the page opens pictures and saves scenes, "
      "grades and LUTs only inside the folder the editor was started in. Ctrl-C, SIGTERM or a closed terminal "
      "stops it; unsaved edits are written to an autosave scene of its own name beside the background (or, when "
      "that folder cannot be written, in $XDG_STATE_HOME/huewright or ~/.local/state/huewright).");
  editCommand->add_option("--background", edit.backgroundPath, "Background image (input 1), e.g. --background photo.exr")
      ->type_name("IMG");
  AddForegroundOptions(*editCommand, edit.foregroundPath, edit.foregroundBPath);
  AddSetupOptions(*editCommand, edit.setup, true);
  editCommand->add_option("--port", edit.portText,
                          "Port on 127.0.0.1 and [::1] (default: a free one); a port in use is refused, e.g. --port 8642")
      ->type_name("N");
  editCommand->add_option("--max-megapixels", edit.maxMegapixelsText,
                          "The largest picture the editor takes, in millions of pixels (default 67.1, 8192x8192; each "
                          "picture is held as float RGBA, 16 bytes a pixel), e.g. --max-megapixels 150")
      ->type_name("N");
  editCommand->add_option("--preview", edit.previewText,
                          "The largest preview the page may ask for (default 4096x4096; the page asks for its window's "
                          "size at the screen's pixel ratio), e.g. --preview 1280x720")
      ->type_name("WxH");
  editCommand->add_option("--colorspace-in", edit.colourSpaceIn,
                          "Grade in this colour space, as render does: pictures are converted into it from the space "
                          "their files state, e.g. --colorspace-in linear")
      ->type_name("SPACE");
  editCommand->add_option("--colorspace-out", edit.colourSpaceOut,
                          "The preview's values are converted into this space after the map, as render's output is "
                          "(the viewer's display transform comes after), e.g. --colorspace-out sRGB")
      ->type_name("SPACE");
  editCommand->add_option("--colorconfig", edit.colourConfigPath,
                          "OpenColorIO config for the colour spaces and the viewer's displays and views (default: "
                          "$OCIO, else OpenImageIO's built-in one), e.g. --colorconfig studio/config.ocio")
      ->type_name("FILE");
  editCommand->add_option("--threads", edit.threadsText, "Threads to shade the preview on (default: all cores), e.g. --threads 4")
      ->type_name("N");
  editCommand->add_flag("--open", edit.open,
                        "Also open the page in the desktop's browser (through a file only you can read, so the token "
                        "never shows in the process list), e.g. --open");
  editCommand->footer(
      "Examples:\n"
      "  huewright edit --background photo.exr\n"
      "  huewright edit --scene grade.hws --open\n"
      "  huewright edit --background shot.png --preset demo --port 8642\n"
      "  huewright edit --background plate.exr --colorspace-in sRGB --colorspace-out linear");

  CLI::App* infoCommand = app.add_subcommand(
      "info", "Show what the host learns from the module: description, class name, category, internal name, class ID, "
              "super class ID and library version.");
  InfoOptions info;
  infoCommand->add_flag("--colorspaces", info.colourSpaces,
                        "List the colour spaces (and their aliases) that --colorspace-in and --colorspace-out take, "
                        "from the colour config, e.g. huewright info --colorspaces");
  infoCommand->add_option("--colorconfig", info.colourConfigPath,
                          "OpenColorIO config to list (default: $OCIO, else OpenImageIO's built-in one), e.g. "
                          "--colorconfig studio/config.ocio")
      ->type_name("FILE");
  infoCommand->add_option("file", info.picturePath,
                          "A picture to describe instead: its format, size, channels, colour space and chromaticities, "
                          "the program that wrote it and the grade a huewright render recorded in it, e.g. "
                          "huewright info out.exr")
      ->type_name("FILE");
  infoCommand->add_flag("--json", info.json, "Print one JSON document instead of the lines, e.g. huewright info --json");
  infoCommand->footer("Examples:\n  huewright info\n  huewright info --colorspaces\n  huewright info shot.1001.exr");

  // A misspelt subcommand gets a suggestion rather than CLI11's "argument was not expected".
  if (argc > 1 && argv[1][0] != '-') {
    const std::string word = argv[1];
    bool known = false;
    for (const char* name : kSubcommands) known = known || word == name;
    if (!known) {
      std::fprintf(stderr, "%s\n", ErrorLine("unknown subcommand \"" + word + "\"; " + SubcommandSuggestion(word)).c_str());
      return static_cast<int>(ExitStatus::usage);
    }
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return app.exit(error);  // --help, --version
    std::string where = "huewright";
    for (CLI::App* command : app.get_subcommands()) where += " " + command->get_name();
    std::fprintf(stderr, "%s\n", ErrorLine(std::string(error.what()) + "; see " + where + " --help").c_str());
    return static_cast<int>(ExitStatus::usage);
  }

  try {
    render.setup.modulePath = eval.setup.modulePath = lut.setup.modulePath = params.setup.modulePath =
        edit.setup.modulePath = modulePath;
    if (renderCommand->parsed()) {
      if (render.backgroundPaths.size() == 1) render.backgroundPath = render.backgroundPaths.front();
      return ImageLibrary().runRender(render);
    }
    if (evalCommand->parsed()) return RunEval(eval, STDIN_FILENO, stdout);
    if (lutCommand->parsed()) {
      lut.commandLine.assign(argv + 1, argv + argc);
      return RunLut(lut);
    }
    if (paramsCommand->parsed()) return RunParams(params, stdout);
    info.modulePath = modulePath;
    if (infoCommand->parsed()) return RunInfo(info, stdout);
    if (editCommand->parsed()) return ImageLibrary().runEdit(edit);
  } catch (const ToolError& error) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", ErrorLine(error.what()).c_str());
    return static_cast<int>(error.Status());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s\n", ErrorLine("out of memory; use smaller pictures or fewer threads").c_str());
    return static_cast<int>(ExitStatus::failure);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", ErrorLine(std::string(error.what()) + "; please report this").c_str());
    return static_cast<int>(ExitStatus::failure);
  }
  return static_cast<int>(ExitStatus::usage);
}
