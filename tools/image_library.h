#pragma once
// Reading and writing pictures, colour management, and the commands built on them (render, edit, info FILE,
// info --colorspaces) live in a library of the tool's own, libhuewright_images.so, that the tool opens on first
// use. The image libraries it binds (OpenImageIO, OpenColorIO and some 260 libraries they need) take most of a
// quarter of a second to load, which eval, params, info and lut would otherwise pay at every start.

#include <cstdio>
#include <string>

#include "tools/rgba_image.h"

struct RenderOptions;
struct EditOptions;
struct InfoOptions;

struct ImageCommands {
  int (*runRender)(const RenderOptions& options);
  int (*runEdit)(const EditOptions& options);
  // info FILE and info --colorspaces.
  int (*runInfoPictures)(const InfoOptions& options, std::FILE* output);
  // Straight-colour RGBA of a picture file; `role` names it in messages.
  RgbaImage (*readImageFile)(const std::string& path, const std::string& role);
  // The output formats' section of render --help.
  std::string (*formatsHelp)();
};

// The commands, from the library opened now if it is not yet (the tool), or linked in (tests, benchmarks, the
// Python module). Throws ToolError (failure) when the library cannot be opened.
const ImageCommands& ImageLibrary();

// The name the tool's image library is opened by, and the exported function that gives its commands.
inline constexpr const char* kImageLibraryFile = "libhuewright_images.so";
inline constexpr const char* kImageLibraryEntry = "HuewrightImageCommands";
