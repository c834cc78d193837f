#pragma once
// Identity of the map's one parameter block, and the map's references. The parameters themselves are the rows of
// prismel_param_table.h.

namespace huewright {

inline constexpr short kPrismelBlockId = 0;

// The map's references: texture output, block, then the three sub-map slots.
inline constexpr int kTextureOutputRef = 0;
inline constexpr int kParamBlockRef = 1;
inline constexpr int kFirstSubMapRef = 2;
inline constexpr int kSubMapCount = 3;
inline constexpr int kPrismelRefCount = 5;

// Sub-map slot i is held as reference kFirstSubMapRef + i.
constexpr int SubMapRef(int slot) { return kFirstSubMapRef + slot; }

}  // namespace huewright
