#pragma once
// The colour spaces a render asked for: pictures converted from the space their files state into the grading
// space before the map (--colorspace-in), and the map's colours from there into the output space after it
// (--colorspace-out). Without either, pixels are graded as stored and the output is tagged as the input was.

#include <memory>
#include <mutex>
#include <string>

#include "tools/images/color_spaces.h"
#include "tools/images/image_files.h"

class ColorChoice {
 public:
  // Checks the names against the config (ToolError, usage) and reads the config only when a space is asked for.
  ColorChoice(const std::string& gradingSpace, const std::string& outputSpace, const std::string& configPath);

  bool ConvertsAnything() const { return spaces_ != nullptr; }
  // Converts the picture's pixels into the grading space and tags it so; `role` names it in messages.
  void ToGradingSpace(InputPicture& picture, const std::string& role, int threads) const;
  // The conversion from the space the map's colours are in (the grading space, else the background's) into the
  // output space; `tag` becomes the output's colour space.
  ColorConversion ToOutputSpace(const std::string& backgroundSpace, std::string& tag) const;

 private:
  // A batch reads the next frame on another thread: the config makes one conversion at a time.
  ColorConversion Conversion(const std::string& from, const std::string& to, const std::string& what) const;
  mutable std::mutex mutex_;
  std::unique_ptr<ColorSpaces> spaces_;
  std::string grading_, output_;
};
