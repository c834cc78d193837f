// huewright edit: its options, help and examples. The editor itself runs in the image library.

#include <memory>
#include <string>

#include "tools/cli/commands.h"
#include "tools/cli/option_groups.h"
#include "tools/editor/edit_command.h"
#include "tools/images/image_library.h"

// Registers the edit subcommand and pairs its CLI::App with the callback that later starts the
// editor. Two phases share one EditOptions: CLI11 fills its fields while parsing, after this
// function has returned, and the callback reads them once parsing is done. The values are not
// checked here; they go on to the image library's runEdit as they were parsed.
Subcommand AddEditCommand(CLI::App& app) {
  // CLI11 keeps references to these fields, so the options must outlive this function. The
  // callback's copy of the pointer is what keeps them alive: a caller that drops the returned
  // Subcommand before parsing leaves the bound references dangling.
  auto options = std::make_shared<EditOptions>();
  CLI::App* command = app.add_subcommand(
      "edit",
      "Edit the map in the browser: serves the map's own panel and a live preview of the background on 127.0.0.1 "
      "and [::1] and prints the address to open (it holds a secret token). The pictures and the scene given here "
      "may lie anywhere (a scene names its pictures wherever they are); the page opens pictures and saves scenes, "
      "grades and LUTs only inside the folder the editor was started in. Ctrl-C, SIGTERM or a closed terminal "
      "stops it; unsaved edits are written to an autosave scene of its own name beside the background (or, when "
      "that folder cannot be written, in $XDG_STATE_HOME/huewright or ~/.local/state/huewright).");
  // Nothing marks the option as required, so a command line without it still parses. type_name
  // changes only the placeholder in the help text and checks nothing.
  command
      ->add_option("--background", options->backgroundPath, "Background image (input 1), e.g. --background photo.exr")
      ->type_name("IMG");
  AddForegroundOptions(*command, options->foregroundPath, options->foregroundBPath);
  AddMapSetupOptions(*command, options->setup);
  // CLI11 leaves a bound field as it was when its option is absent. Defaults named in these help
  // texts are therefore not set here, and must be kept in step with the code that reads the
  // fields.
  command
      ->add_option("--port", options->portText,
                   "Port on 127.0.0.1 and [::1] (default: a free one); a port in use is refused, e.g. --port 8642")
      ->type_name("N");
  // The default is 8192 * 8192 = 67,108,864 pixels, which at 16 bytes each comes to 1 GiB for one
  // picture.
  command
      ->add_option("--max-megapixels", options->maxMegapixelsText,
                   "The largest picture the editor takes, in millions of pixels (default 67.1, 8192x8192; each "
                   "picture is held as float RGBA, 16 bytes a pixel), e.g. --max-megapixels 150")
      ->type_name("N");
  command
      ->add_option("--preview", options->previewText,
                   "The largest preview the page may ask for (default 4096x4096; the page asks for its window's "
                   "size at the screen's pixel ratio), e.g. --preview 1280x720")
      ->type_name("WxH");
  // Designated initialisers must follow the order in which the struct declares its members, so
  // these cannot be reordered freely.
  AddColorSpaceOptions(*command, options->colorSpaceIn, options->colorSpaceOut,
                        {.in = "Grade in this colour space, as render does: pictures are converted into it from the "
                               "space their files state, e.g. --colorspace-in linear",
                         .out = "The preview's values are converted into this space after the map, as render's "
                                "output is (the viewer's display transform comes after), e.g. --colorspace-out sRGB",
                         .valueName = "SPACE"});
  AddColorConfigOption(*command, options->colorConfigPath,
                        "OpenColorIO config for the colour spaces and the viewer's displays and views (default: "
                        "$OCIO, else OpenImageIO's built-in one), e.g. --colorconfig studio/config.ocio");
  AddThreadsOption(*command, options->threadsText,
                   "Threads to shade the preview on (default: all cores), e.g. --threads 4");
  command->add_flag("--open", options->open,
                    "Also open the page in the desktop's browser (through a file only you can read, so the token "
                    "never shows in the process list), e.g. --open");
  command->footer(
      "Examples:\n"
      "  huewright edit --background photo.exr\n"
      "  huewright edit --scene grade.hws --open\n"
      "  huewright edit --background shot.png --preset demo --port 8642\n"
      "  huewright edit --background plate.exr --colorspace-in sRGB --colorspace-out linear");
  // The module path belongs to the tool's own options, so it is copied in only when the command
  // runs. ImageLibrary() is likewise called here and not during registration, so adding the
  // command does not reach it.
  return {command, [options](const ToolCommandLine& tool) {
            options->setup.modulePath = tool.modulePath;
            return ImageLibrary().runEdit(*options);
          }};
}
