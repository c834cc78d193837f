#pragma once
// The Prismel texture map: three inputs (constant colours or sub-maps) run through the colour engine with
// the settings of its parameter block, then through the host's texture-output filter.

#include <array>

#include "engine/prepared_grade.h"
#include "engine/shading_params.h"
#include "interfaces/batch_shading.h"
#include "interfaces/channel_curves.h"
#include "interfaces/grade_inputs.h"
#include "interfaces/range_weights.h"
#include "params/tint_coupling.h"
#include "sdk/texmap.h"

class Prismel : public Texmap, public huewright::TintCouplingFlags, public huewright::IBatchShading,
                public huewright::IRangeWeights, public huewright::IChannelCurves,
                public huewright::IGradeInputs {
 public:
  Prismel();
  ~Prismel() override = default;
  // A whole new map, or null when the host heap runs out anywhere in its construction.
  static Prismel* ConstructOrNull();
  Prismel(const Prismel&) = delete;
  Prismel& operator=(const Prismel&) = delete;

  // Identity.
  void DeleteThis() override;
  void GetClassName(MSTR& name) override;
  SClass_ID SuperClassID() override;
  Class_ID ClassID() override;
  void* GetInterface(ULONG id) override;

  // References: texture output, block, three sub-maps.
  int NumRefs() override;
  ReferenceTarget* GetReference(int i) override;
  void SetReference(int i, ReferenceTarget* target) override;
  RefResult NotifyRefChanged(const Interval& changeInt, ReferenceTarget* hTarget, PartID& partID,
                             RefMessage message) override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  // Sub-anims and parameter blocks.
  int NumSubs() override;
  Animatable* SubAnim(int i) override;
  MSTR SubAnimName(int i) override;
  int SubNumToRefNum(int subNum) override;
  int NumParamBlocks() override;
  IParamBlock2* GetParamBlock(int i) override;
  IParamBlock2* GetParamBlockByID(BlockID id) override;

  // Sub-maps.
  int NumSubTexmaps() override;
  Texmap* GetSubTexmap(int i) override;
  void SetSubTexmap(int i, Texmap* map) override;
  MSTR GetSubTexmapSlotName(int i) override;
  int SubTexmapOn(int i) override;
  ReferenceTarget* GetRefTarget() override;
  BOOL SetDlgThing(ParamDlg* dlg) override;

  // Map life.
  ULONG LocalRequirements(int subMtlNum) override;
  void Update(TimeValue t, Interval& valid) override;
  // Batch shading: each pixel exactly as EvalColor shades it.
  void ShadePixelRow(const huewright::PixelRow& row, float* rgbaOut) override;
  void Reset() override;
  Interval Validity(TimeValue t) override;
  ParamDlg* CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) override;

  // Shading: read the map, write nothing of it; safe on many render threads at once.
  AColor EvalColor(ShadeContext& sc) override;
  float EvalMono(ShadeContext& sc) override;
  Point3 EvalNormalPerturb(ShadeContext& sc) override;
  void GetUVTransform(Matrix3& uvtrans) override;
  int GetTextureTiling() override;
  void SetOutputLevel(TimeValue t, float level) override;

  // Range weights, offered through GetInterface.
  huewright::RangeWeightValues WeightsForLightness(float lightness) override;
  huewright::RangeWeightValues WeightsAt(ShadeContext& sc) override;

  // Per-channel first stages, offered through GetInterface.
  int CurveSource(int channel) override;
  float CurveValue(int channel, float value) override;

  // What each colour channel's selection reads, offered through GetInterface.
  huewright::ChannelRead ChannelReadAt(int channel, int t) override;

  // Tint coupling guards.
  int& SpinnerSyncReady() override;
  int& SwatchSyncReady() override;

 private:
  void Init();
  // The three inputs at the shading point as the engine takes them: background, foreground, foreground B.
  std::array<huewright::AColor, 3> ResolveInputs(ShadeContext& sc) const;
  // Fills a new map with copies of this one's block, texture output and sub-maps, and with its record.
  void CopyInto(Prismel& copy, RemapDir& remap);
  void SetColorParameter(int index, const huewright::Color& color, TimeValue t);

  TextureOutput* texout = nullptr;
  IParamBlock2* pblock = nullptr;
  std::array<Texmap*, 3> subMaps{};
  huewright::ShadingParams settings = huewright::InitialShadingParams();
  // Prepared from `settings` wherever they are written whole (update, initialisation, clone); shading reads it.
  huewright::PreparedGrade grade = huewright::PrepareGrade({});
  Interval cacheValidity;
  int spinnerSyncReady = 1;
  int swatchSyncReady = 1;
};
