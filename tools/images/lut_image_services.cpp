/*
 * Checks three optional colour space names, fills blanks from one another and builds the
 * conversions into and out of the grading space; separately, it writes a picture with 16-bit
 * samples.
 */
#include "tools/images/lut_image_services.h"

#include <memory>

#include "tools/images/color_spaces.h"
#include "tools/images/image_files.h"

namespace {

RgbaConversion AsFunction(const ColorConversion& conversion) {
  if (conversion.IsIdentity()) return {};
  // The shared copy keeps the conversion alive after the caller's temporary is gone, and copies of
  // the returned function share it.
  auto held = std::make_shared<ColorConversion>(conversion);
  return [held](float* rgba, std::size_t pixels, int threads) { held->Apply(rgba, pixels, threads); };
}

}  // namespace

LutColorConversions MakeLutColorConversions(const LutColorSpaces& asked) {
  const ColorSpaces spaces(asked.configPath);
  const auto check = [&](const std::string& name, const char* option) {
    if (name.empty()) return std::string();
    spaces.CheckName(name, option);
    return spaces.CanonicalName(name);
  };
  LutColorConversions result;
  result.grading = check(asked.grading, "--colorspace-in");
  result.output = check(asked.output, "--colorspace-out");
  result.source = check(asked.source, "--source-space");
  // The order matters, as each fallback reads the ones before: with only output given, source
  // takes it and grading then takes it from source.
  if (result.source.empty()) result.source = result.output;
  if (result.grading.empty()) result.grading = result.source;
  if (result.output.empty()) result.output = result.grading;
  result.toGrading = AsFunction(spaces.Conversion(result.source, result.grading, "the LUT's input"));
  result.toOutput = AsFunction(spaces.Conversion(result.grading, result.output, "the graded colours"));
  return result;
}

void WriteSixteenBitPicture(const std::string& path, const RgbaImage& image) {
  ImageFileWriter writer(path, SampleDepth::uint16);
  writer.Write(image);
}
