#pragma once
// The host's texture-output settings a map applies to every colour it returns.

#include "sdk/mtl_base.h"

// Chunk IDs of the texture output's own data.
constexpr USHORT TEXOUT_SETTINGS_CHUNK = 0x2100;

class TextureOutput : public MtlBase {
 public:
  static Class_ID StandInClassID() { return Class_ID(0x7e0a1001UL, 0x5d2c0001UL); }

  SClass_ID SuperClassID() override { return TEXOUTPUT_CLASS_ID; }
  Class_ID ClassID() override { return StandInClassID(); }
  void GetClassName(MSTR& className) override { className = "Output"; }

  // Output amount scales the result; RGB level and offset act as level × rgb + offset; invert takes 1 − rgb
  // first; clamp limits rgb to [0, 1] last. Alpha passes through.
  float GetOutputAmount() const { return outputAmount; }
  void SetOutputAmount(float amount) { outputAmount = amount; }
  float GetRGBLevel() const { return rgbLevel; }
  void SetRGBLevel(float level) { rgbLevel = level; }
  float GetRGBOffset() const { return rgbOffset; }
  void SetRGBOffset(float offset) { rgbOffset = offset; }
  bool GetInvert() const { return invert; }
  void SetInvert(bool on) { invert = on; }
  bool GetClamp() const { return clamp; }
  void SetClamp(bool on) { clamp = on; }
  bool IsDefault() const;

  // At the defaults the colour comes back bit for bit (NaN and −0 included): no arithmetic runs.
  AColor Filter(AColor c);
  float Filter(float f);

  void Reset() override;
  // The settings do not vary with time: the interval is left as it is.
  void Update(TimeValue t, Interval& valid) override;
  ULONG Requirements(int subMtlNum) override;
  ParamDlg* CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) override;
  void SetOutputLevel(TimeValue t, float level);
  float GetOutputLevel(TimeValue t);

  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  ReferenceTarget* Clone(RemapDir& remap) override;

 private:
  float outputAmount = 1.0f;
  float rgbLevel = 1.0f;
  float rgbOffset = 0.0f;
  bool invert = false;
  bool clamp = false;
};

TextureOutput* GetNewDefaultTextureOutput();
