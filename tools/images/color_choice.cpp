/*
 * Applies the optional colour spaces of a render: pictures pass through ToGradingSpace before the
 * grade, frames through the conversion from ToOutputSpace after it. spaces_ stays null when
 * neither space is asked for, and both methods test it before calling Conversion, which
 * dereferences it.
 */
#include "tools/images/color_choice.h"

ColorChoice::ColorChoice(const std::string& gradingSpace, const std::string& outputSpace,
                           const std::string& configPath) {
  if (gradingSpace.empty() && outputSpace.empty()) return;
  spaces_ = std::make_unique<ColorSpaces>(configPath);
  if (!gradingSpace.empty()) spaces_->CheckName(gradingSpace, "--colorspace-in");
  if (!outputSpace.empty()) spaces_->CheckName(outputSpace, "--colorspace-out");
  grading_ = gradingSpace.empty() ? "" : spaces_->CanonicalName(gradingSpace);
  output_ = outputSpace.empty() ? "" : spaces_->CanonicalName(outputSpace);
}

void ColorChoice::ToGradingSpace(InputPicture& picture, const std::string& role, int threads) const {
  if (spaces_ == nullptr || grading_.empty()) return;
  const ColorConversion conversion = Conversion(picture.traits.colorSpace, grading_, role);
  conversion.Apply(picture.image.pixels.data(), picture.image.pixels.size() / 4, threads);
  // Called only when the pixels really changed; an identity conversion just gets the canonical
  // name below.
  if (!conversion.IsIdentity()) picture.traits.ChangeColorSpace(grading_);
  picture.traits.colorSpace = grading_;
}

ColorConversion ColorChoice::ToOutputSpace(const std::string& backgroundSpace, std::string& tag) const {
  const std::string frameSpace = grading_.empty() ? backgroundSpace : grading_;
  tag = frameSpace;
  // Without an output space the frame stays in the space it was graded in, which tag already
  // names.
  if (spaces_ == nullptr || output_.empty()) return ColorConversion();
  tag = output_;
  return Conversion(frameSpace, output_, "the graded picture");
}

ColorConversion ColorChoice::Conversion(const std::string& from, const std::string& to, const std::string& what) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return spaces_->Conversion(from, to, what);
}
