#pragma once
// Texture maps, and the texture output every map applies. The host's own stand-in maps are in stand_in_texmaps.h.

#include "sdk/mtl_base.h"
#include "sdk/shade_context.h"

class Texmap : public MtlBase {
 public:
  SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }

  virtual AColor EvalColor(ShadeContext& sc) = 0;
  // Default: the mean of the colour's red, green and blue.
  virtual float EvalMono(ShadeContext& sc);
  virtual Point3 EvalNormalPerturb(ShadeContext& sc) {
    (void)sc;
    return Point3(0.0f, 0.0f, 0.0f);
  }
  virtual void GetUVTransform(Matrix3& uvtrans) { uvtrans.IdentityMatrix(); }
  // Wrapping in U (1) and in V (2).
  virtual int GetTextureTiling() { return 3; }
  virtual void SetOutputLevel(TimeValue, float) {}
};

#include "sdk/texture_output.h"
