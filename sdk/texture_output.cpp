/*
 * Adjusts the colours a map returns by a few settings that do not change over time, and saves,
 * loads and clones those settings. The colour Filter runs red, green and blue through the scalar
 * Filter, which holds the actual arithmetic. The settings are listed separately in IsDefault,
 * Reset, Save, Load and Clone, so a new one has to be added to each. CreateParamDlg makes a small
 * panel object that only remembers its target and time.
 */
#include "sdk/texture_output.h"

#include "sdk/scene_io.h"

namespace {

// The texture output's panel: the stand-in editor shows no controls for it, but the master panel holds it,
// hands it the object to show and closes it.
class TextureOutputDlg : public ParamDlg {
 public:
  explicit TextureOutputDlg(TextureOutput* output) : thing(output) {}
  Class_ID ClassID() override { return TextureOutput::StandInClassID(); }
  void SetThing(ReferenceTarget* newThing) override { thing = newThing; }
  ReferenceTarget* GetThing() override { return thing; }
  void SetTime(TimeValue t) override { time = t; }
  void ReloadDialog() override {}
  // The panel must have been made with new, as CreateParamDlg does, and no one may use the pointer
  // after this call.
  void DeleteThis() override { delete this; }

 private:
  ReferenceTarget* thing;
  TimeValue time = 0;
};

// Not-a-number fails both comparisons and comes back unchanged.
float ClampUnit(float v) {
  if (v < 0.0f) return 0.0f;
  if (v > 1.0f) return 1.0f;
  return v;
}

}  // namespace

bool TextureOutput::IsDefault() const {
  return outputAmount == 1.0f && rgbLevel == 1.0f && rgbOffset == 0.0f && !invert && !clamp;
}

float TextureOutput::Filter(float f) {
  if (IsDefault()) return f;
  // With invert on, level 2, offset 0.25 and amount 0.5, an input of 0.25 becomes 0.75, then 1.75,
  // then 0.875.
  if (invert) f = 1.0f - f;
  // Neutral steps are skipped because even × 1 + 0 can alter a value: it turns -0 into +0.
  if (rgbLevel != 1.0f || rgbOffset != 0.0f) f = f * rgbLevel + rgbOffset;
  if (outputAmount != 1.0f) f = f * outputAmount;
  if (clamp) f = ClampUnit(f);
  return f;
}

AColor TextureOutput::Filter(AColor c) {
  if (IsDefault()) return c;
  c.r = Filter(c.r);
  c.g = Filter(c.g);
  c.b = Filter(c.b);
  return c;
}

// These values must match both the member initializers and the test in IsDefault.
void TextureOutput::Reset() {
  outputAmount = 1.0f;
  rgbLevel = 1.0f;
  rgbOffset = 0.0f;
  invert = false;
  clamp = false;
}

void TextureOutput::Update(TimeValue t, Interval& valid) {
  (void)t;
  (void)valid;
}

ULONG TextureOutput::Requirements(int subMtlNum) {
  (void)subMtlNum;
  return 0;
}

ParamDlg* TextureOutput::CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) {
  (void)hwMtlEdit;
  (void)imp;
  return new TextureOutputDlg(this);
}

void TextureOutput::SetOutputLevel(TimeValue t, float level) {
  (void)t;
  // The same field that SetOutputAmount sets; the time is ignored, so one level holds for all
  // times.
  outputAmount = level;
}

float TextureOutput::GetOutputLevel(TimeValue t) {
  (void)t;
  return outputAmount;
}

IOResult TextureOutput::Save(ISave* isave) {
  isave->BeginChunk(STAND_IN_MAP_HEADER_CHUNK);
  const IOResult header = MtlBase::Save(isave);
  isave->EndChunk();
  if (header != IO_OK) return header;
  isave->BeginChunk(TEXOUT_SETTINGS_CHUNK);
  IOResult result = isave->WriteFloat(outputAmount);
  if (result == IO_OK) result = isave->WriteFloat(rgbLevel);
  if (result == IO_OK) result = isave->WriteFloat(rgbOffset);
  // Flags are stored as exactly 0 or 1, and Load refuses any other value.
  if (result == IO_OK) result = isave->WriteUInt32(invert ? 1u : 0u);
  if (result == IO_OK) result = isave->WriteUInt32(clamp ? 1u : 0u);
  isave->EndChunk();
  return result;
}

IOResult TextureOutput::Load(ILoad* iload) {
  return iload->ReadChunks([&](USHORT id) {
    if (id == STAND_IN_MAP_HEADER_CHUNK) return MtlBase::Load(iload);
    if (id != TEXOUT_SETTINGS_CHUNK) return IO_OK;
    std::uint32_t invertFlag = 0, clampFlag = 0;
    // Read into locals first, so a short chunk or a bad flag leaves all five settings as they
    // were.
    float amount = 0.0f, level = 0.0f, offset = 0.0f;
    IOResult result = iload->ReadFloat(amount);
    if (result == IO_OK) result = iload->ReadFloat(level);
    if (result == IO_OK) result = iload->ReadFloat(offset);
    if (result == IO_OK) result = iload->ReadUInt32(invertFlag);
    if (result == IO_OK) result = iload->ReadUInt32(clampFlag);
    if (result == IO_OK && (invertFlag > 1 || clampFlag > 1)) result = IO_ERROR;
    if (result == IO_OK) {
      outputAmount = amount;
      rgbLevel = level;
      rgbOffset = offset;
      invert = invertFlag != 0;
      clamp = clampFlag != 0;
    }
    return result;
  });
}

ReferenceTarget* TextureOutput::Clone(RemapDir& remap) {
  auto* copy = new TextureOutput();
  copy->outputAmount = outputAmount;
  copy->rgbLevel = rgbLevel;
  copy->rgbOffset = rgbOffset;
  copy->invert = invert;
  copy->clamp = clamp;
  BaseClone(this, copy, remap);
  return copy;
}

TextureOutput* GetNewDefaultTextureOutput() { return new TextureOutput(); }
