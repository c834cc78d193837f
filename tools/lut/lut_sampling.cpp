/*
 * Runs a list of colours through the map by shading them as one background picture. Colours are
 * packed row by row, converted to the grading space, installed and shaded, then converted to the
 * output space and checked. Pixel i stays colour i throughout, so results come back in input
 * order. The call leaves its picture installed as the map's background.
 */
#include "tools/lut/lut_sampling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "sdk/stand_in_texmaps.h"
#include "tools/render/parallel_shading.h"
#include "tools/common/tool_error.h"
#include "tools/common/value_text.h"

namespace {

// Wide enough that a long list makes a picture of few rows, narrow enough for the host's largest image.
constexpr std::size_t kPictureWidth = 1024;

}  // namespace

SampledColors GradeSampler::Shade(const std::vector<float>& rgb) const {
  const std::size_t count = rgb.size() / 3;
  const std::size_t width = std::min(kPictureWidth, std::max<std::size_t>(count, 1));
  // Rounded up, so 2500 colours make 1024 by 3 with the last row part filled. An empty list still
  // gets one pixel.
  const std::size_t height = (count + width - 1) / width;
  std::vector<float> picture(width * std::max<std::size_t>(height, 1) * 4, 0.0f);
  for (std::size_t i = 0; i < count; ++i) {
    std::copy_n(rgb.data() + i * 3, 3, picture.data() + i * 4);
    picture[i * 4 + 3] = 1.0f;
  }
  if (toGrading) toGrading(picture.data(), picture.size() / 4, threads);
  const std::vector<float> backgrounds = picture;

  auto* background = new ImageTexmap;
  if (!background->SetImage(static_cast<int>(width), static_cast<int>(std::max<std::size_t>(height, 1)), std::move(picture))) {
    // The map has not been given the texmap yet, so it is released here.
    background->DeleteThis();
    throw Failure("the host refused the lattice picture", "use a smaller --size");
  }
  map.SetSubTexmap(0, background);
  Interval valid = FOREVER;
  map.Update(time, valid);

  std::vector<float> rgba(backgrounds.size());
  ShadingRequest request;
  request.width = static_cast<int>(width);
  request.height = static_cast<int>(std::max<std::size_t>(height, 1));
  request.time = time;
  request.threads = threads;
  request.rgbaOut = rgba.data();
  const ShadingResult shading = ShadeInParallel(map, request);

  SampledColors result;
  result.seconds = shading.seconds;
  result.threads = shading.threads;
  // Looks at the listed colours only, as the padding pixels start with alpha 0, and runs before
  // the output conversion can touch alpha. A NaN alpha counts as changed.
  for (std::size_t i = 0; i < count; ++i) result.alphaChanged = result.alphaChanged || !(rgba[i * 4 + 3] == 1.0f);
  if (toOutput) toOutput(rgba.data(), rgba.size() / 4, threads);
  result.rgb.resize(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t c = 0; c < 3; ++c) {
      const float value = rgba[i * 4 + c];
      // Tested after the output conversion, so a value that overflows there is caught too; the
      // message quotes the colour as the caller gave it.
      if (!std::isfinite(value)) {
        const float* input = rgb.data() + i * 3;
        throw Failure("the grade gives " + FormatFloat9g(value) + " for the colour " + FormatFloatShort(input[0]) +
                          "," + FormatFloatShort(input[1]) + "," + FormatFloatShort(input[2]),
                      "a LUT holds finite numbers only; change the settings that divide by zero or overflow");
      }
      result.rgb[i * 3 + c] = value;
    }
  }
  return result;
}
