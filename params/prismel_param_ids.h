#pragma once
// Identity of the map's one parameter block and its parameters, as scenes and scripts know them.

namespace huewright {

inline constexpr short kPrismelBlockId = 0;

// The map's references: texture output, block, then the three sub-map slots.
inline constexpr int kTextureOutputRef = 0;
inline constexpr int kParamBlockRef = 1;
inline constexpr int kFirstSubMapRef = 2;
inline constexpr int kSubMapCount = 3;
inline constexpr int kPrismelRefCount = 5;

// Parameter IDs, in ID order (the block holds them in a slightly different order).
enum PrismelParamId : short {
  kParamColor1 = 0,
  kParamColor2 = 1,
  kParamColor3 = 2,
  kParamMap1 = 3,
  kParamMap2 = 4,
  kParamMap3 = 5,
  kParamMap1Enabled = 6,
  kParamMap2Enabled = 7,
  kParamMap3Enabled = 8,
  kParamRedOperation = 9,
  kParamGreenOperation = 10,
  kParamBlueOperation = 11,
  kParamAlphaOperation = 12,
  kParamGlobalOperation = 13,
  kParamBlend = 14,
  kParamOutput = 15,
  kParamRevertWorkMode = 16,
  kParamRedSource = 17,
  kParamGreenSource = 18,
  kParamBlueSource = 19,
  kParamAlphaSource = 20,
  kParamHueOffsetMaster = 21,
  kParamSatMultMaster = 22,
  kParamMasterTint = 23,
  kParamMasterTintValue = 24,
  kParamMasterTintStrength = 25,
  kParamLowTint = 26,
  kParamLowTintValue = 27,
  kParamLowTintStrength = 28,
  kParamMidTint = 29,
  kParamMidTintValue = 30,
  kParamMidTintStrength = 31,
  kParamHighlightTint = 32,
  kParamHighlightTintValue = 33,
  kParamHighlightTintStrength = 34,
  kParamLowHueValue = 35,
  kParamLowSatValue = 36,
  kParamMidHueValue = 37,
  kParamMidSatValue = 38,
  kParamHighlightHueValue = 39,
  kParamHighlightSatValue = 40,
  kParamInputLow = 41,
  kParamInputGamma = 42,
  kParamInputHigh = 43,
  kParamOutputLow = 44,
  kParamOutputHigh = 45,
  kParamLowRangeExp = 46,
  kParamHighRangeExp = 47,
  kParamLowRangeBaseline = 48,
  kParamHighRangeBaseline = 49,
};

inline constexpr int kPrismelParamCount = 50;

// Sub-map slot i is held as reference kFirstSubMapRef + i and shown by parameter kParamMap1 + i.
constexpr int SubMapRef(int slot) { return kFirstSubMapRef + slot; }
constexpr short SubMapParam(int slot) { return static_cast<short>(kParamMap1 + slot); }

}  // namespace huewright
