#pragma once
// A picture in the caller's memory as one of the map's inputs for the length of one shading: sampled by the image
// sub-map's own rule, with the caller's strides and channels, so a script's array needs no copy. It never outlives
// the call that made it and is never saved.

#include "python/grade.h"
#include "sdk/texmap.h"

class BorrowedPictureTexmap : public Texmap {
 public:
  explicit BorrowedPictureTexmap(const StridedPicture& picture);

  Class_ID ClassID() override { return Class_ID(0x48571e02UL, 0x0000a1e5UL); }
  void GetClassName(MSTR& className) override { className = "Borrowed picture"; }
  AColor EvalColor(ShadeContext& sc) override;

 private:
  StridedPicture picture_;
  bool alignedRgba_ = false;  // four adjacent, aligned floats a pixel: read as they lie
};
