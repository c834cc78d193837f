#pragma once
// Colour-space conversion of pixels through OpenImageIO's colour management (OpenColorIO): the built-in config,
// $OCIO, or a studio's config file.

#include <OpenImageIO/color.h>

#include <memory>
#include <string>
#include <vector>

// One conversion between two colour spaces, applied to float RGBA in place (alpha is kept as it is).
class ColorConversion {
 public:
  ColorConversion() = default;  // no conversion
  bool IsIdentity() const { return processor_ == nullptr; }
  // `pixels` RGBA pixels; shared out over `threads` threads for large pictures.
  void Apply(float* rgba, std::size_t pixels, int threads = 1) const;

 private:
  friend class ColorSpaces;
  OIIO::ColorProcessorHandle processor_;
};

class ColorSpaces {
 public:
  // Empty path: $OCIO when set, else OpenImageIO's built-in config. Throws ToolError (failure) for a config that
  // cannot be read.
  explicit ColorSpaces(const std::string& configPath);
  ~ColorSpaces();
  ColorSpaces(const ColorSpaces&) = delete;
  ColorSpaces& operator=(const ColorSpaces&) = delete;

  // The config's colour-space names, with their aliases: "sRGB", "lin_srgb (linear, Linear)".
  std::vector<std::string> Listing() const;
  // Throws ToolError (usage) naming the nearest known names, for `option` ("--colorspace-in").
  void CheckName(const std::string& name, const std::string& option) const;
  // From `from` to `to`; identity when they are the same space. `what` names the pictures in messages. Throws
  // ToolError (failure) when the config cannot convert between them.
  ColorConversion Conversion(const std::string& from, const std::string& to, const std::string& what) const;
  // The config's own spelling of a name or alias (for tags), or the name as given.
  std::string CanonicalName(const std::string& name) const;

  struct Display {
    std::string name;
    std::vector<std::string> views;
  };
  // The config's displays with their views, the default display first; empty for a config that has none (the
  // built-in one).
  std::vector<Display> Displays() const;
  // True for the config's scene-linear space (role scene_linear or linear, or a space named linear).
  bool IsSceneLinear(const std::string& name) const;
  // From `from` through a display's view; throws ToolError (failure) when the config cannot make it.
  ColorConversion DisplayConversion(const std::string& from, const std::string& display, const std::string& view) const;

 private:
  bool Knows(const std::string& name) const;
  std::string source_;  // for messages
  std::unique_ptr<OIIO::ColorConfig> config_;
};
