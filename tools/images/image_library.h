#pragma once
// Reading and writing pictures, colour management, and the commands built on them (render, edit, info FILE,
// info --colorspaces) live in a library of the tool's own, libhuewright_images.so, that the tool opens on first
// use. The image libraries it binds (OpenImageIO, OpenColorIO and some 260 libraries they need) take most of a
// quarter of a second to load, which eval, params, info and lut would otherwise pay at every start.

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

#include "tools/images/rgba_image.h"

struct RenderOptions;
struct EditOptions;
struct InfoOptions;

// A colour conversion of `pixels` packed float RGBA pixels in place (alpha kept), on up to `threads` threads;
// empty: none.
using RgbaConversion = std::function<void(float* rgba, std::size_t pixels, int threads)>;

// The colour spaces a LUT bakes in, as asked (empty: not asked) and then as the config spells them.
struct LutColorSpaces {
  std::string configPath, source, grading, output;
};
struct LutColorConversions {
  std::string source, grading, output;
  RgbaConversion toGrading, toOutput;
};

struct ImageCommands {
  int (*runRender)(const RenderOptions& options);
  int (*runEdit)(const EditOptions& options);
  // info FILE and info --colorspaces.
  int (*runInfoPictures)(const InfoOptions& options, std::FILE* output);
  // Straight-colour RGBA of a picture file; `role` names it in messages.
  RgbaImage (*readImageFile)(const std::string& path, const std::string& role);
  // The output formats' section of render --help.
  std::string (*formatsHelp)();
  // The conversions from a LUT's input space into its grading space and from there into its output space
  // (`asked.source` given; grading and output default to the space before them). Throws ToolError for a name or
  // a config it cannot use.
  LutColorConversions (*lutColorConversions)(const LutColorSpaces& asked);
  // A picture written whole as 16-bit (a Hald LUT); throws ToolError when it cannot be.
  void (*writeSixteenBitPicture)(const std::string& path, const RgbaImage& image);
};

// The commands, from the library opened now if it is not yet (the tool), or linked in (tests, benchmarks, the
// Python module). Throws ToolError (failure) when the library cannot be opened.
const ImageCommands& ImageLibrary();

// The name the tool's image library is opened by, and the exported function that gives its commands.
inline constexpr const char* kImageLibraryFile = "libhuewright_images.so";
inline constexpr const char* kImageLibraryEntry = "HuewrightImageCommands";
