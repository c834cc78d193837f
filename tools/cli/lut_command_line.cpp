// huewright lut: its options, help and examples.

#include <memory>
#include <string>

#include "tools/cli/commands.h"
#include "tools/cli/lut_command.h"
#include "tools/cli/option_groups.h"

// Ties the lut options to one LutOptions and pairs the CLI11 command with the function that main
// calls once this command has been parsed. Nothing is checked here beyond what CLI11 does itself:
// the words and numbers stay text until RunLut, and an empty string means the option was not
// given.
Subcommand AddLutCommand(CLI::App& app) {
  // CLI11 keeps references to these fields and writes to them while parsing, after this function
  // has returned, so they need a fixed address that outlives the call. The lambda returned below
  // holds a second owner.
  auto options = std::make_shared<LutOptions>();
  CLI::App* command = app.add_subcommand(
      "lut",
      "Write the map's grade as a 3D LUT for compositors, editing suites and OpenColorIO: the map is shaded over an "
      "RGB lattice with the lattice as the background, and the red, green and blue it gives are written, red "
      "varying fastest. A LUT holds only a grade that depends on the background's colour alone: a channel that "
      "reads a foreground image, or the background's alpha, is refused. It keeps RGB only (alpha is dropped), and "
      "readers clamp input values outside the domain to it.");
  AddMapSetupOptions(*command, options->setup);
  // Kept as text so that empty can mean "not given": a Hald picture then takes its own default of
  // 64. N points a side make N³ colours, so 33 gives 35,937 and 129 gives 2,146,689.
  command->add_option("--size", options->sizeText, "Lattice points a side, 2 to 129 (default 65), e.g. --size 33")
      ->type_name("N");
  // The pair arrives as one string with its comma; ParseDomain splits it.
  command
      ->add_option("--domain", options->domainText,
                   "Input range the lattice spans (default 0,1); wider for footage beyond 0..1, e.g. --domain -0.1,8")
      ->type_name("MIN,MAX");
  // type_name only labels the value in the help. A misspelt word gets through parsing and is
  // refused by ParseShaper, which also refuses curve and log for the formats that hold the 3D
  // table alone.
  command
      ->add_option("--shaper", options->shaperText,
                   "The 1D stage before the lattice: auto (default) tries each below and keeps the one whose "
                   "file is closest to the map; curve puts the grade's own per-channel curves (input levels "
                   "and the channel operations that read one channel) there; log spends the points evenly "
                   "over the top 8 stops of a wide domain; none, e.g. --shaper log")
      ->type_name("auto|curve|log|none");
  // When this is left out, demo.clf gives clf, demo.png or demo.tif gives hald, and other names
  // give cube. So cube3d and cube-pair are reached only by naming them.
  command
      ->add_option("--format", options->formatText,
                   "cube (one .cube, with the shaper as a 1D table before the 3D one, as OpenColorIO reads "
                   "it), cube3d (the 3D table alone, for readers such as ffmpeg that take no shaper), cube-pair "
                   "(the 3D table and the shaper in NAME.shaper.cube beside it, for readers that take one "
                   "table a file), clf (the Academy's Common LUT Format, tetrahedral) or hald (a 16-bit PNG "
                   "Hald picture for ImageMagick and image editors, --size a square such as 64); default from "
                   "the output's extension, e.g. --format clf")
      ->type_name("F");
  // Above 65 points a side the lattice is left unfitted even if fitted is asked for, without an
  // error.
  command
      ->add_option("--lattice", options->latticeText,
                   "fitted (default, up to 65 points a side): the lattice values that bring a reader's "
                   "interpolation closest to the map throughout each cell; exact: the map's own colours at the "
                   "lattice points, e.g. "
                   "--lattice exact")
      ->type_name("fitted|exact");
  // The input space cannot stand alone: ParseColor refuses it unless the output space or
  // --source-space is given too.
  AddColorSpaceOptions(
      *command, options->colorSpaceIn, options->colorSpaceOut,
      {.in = "Grade in this colour space: the LUT converts its input into it before the grade and back after it "
             "(huewright info --colorspaces lists the names), e.g. --colorspace-in ACEScct",
       .out = "The colour space of the LUT's output, converted from the grading space (default: the grading space); "
              "also its input's space unless --source-space names another, e.g. --colorspace-out ACEScg"});
  command
      ->add_option("--source-space", options->sourceSpace,
                   "The colour space of the pictures the LUT is for (default: the --colorspace-out space), "
                   "e.g. --source-space lin_srgb")
      ->type_name("NAME");
  AddColorConfigOption(*command, options->colorConfigPath);
  command
      ->add_option("--ocio-look", options->ocioLook,
                   "Also write NAME.ocio beside the LUT: an OpenColorIO config with a look of this name that "
                   "applies the LUT in its input's colour space, e.g. --ocio-look shot_grade")
      ->type_name("NAME");
  AddThreadsOption(*command, options->threadsText);
  // Two bool references side by side: swapped, they would still compile, and --quiet would turn on
  // JSON.
  AddReportOptions(*command, options->quiet, options->json, "No summary lines, e.g. --quiet",
                   "At the end print one JSON object on standard output instead of the summary lines: the inputs, the "
                   "output, the lattice, the error figures against the map and the times, e.g. --json");
  command
      ->add_option("--made-from", options->madeFrom,
                   "What the file's notes name as the grade's source instead of this command line (for "
                   "programs that run lut on a scene of their own), e.g. --made-from \"edit of shot.exr\"")
      ->type_name("TEXT");
  // Besides being required, this path's extension picks the format when --format is empty.
  AddOutputOption(*command, options->outputPath, "Output LUT file (written whole or not at all), e.g. -o grade.cube");
  command->footer(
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
  // The app owns the command, so only its pointer is returned. Capturing the shared pointer by
  // value keeps the options alive until main runs the lambda.
  return {command, [options](const ToolCommandLine& tool) {
            // --module belongs to the main app, not to lut, so its value is copied in here, when
            // parsing has already filled it.
            options->setup.modulePath = tool.modulePath;
            options->commandLine = tool.arguments;
            return RunLut(*options);
          }};
}
