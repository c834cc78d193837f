#pragma once
// How much of its shadows, midtones and highlights adjustments the Huewright map gives a colour: the range
// weights, as its range stages use them. A tool finds this on the map with GetInterface(kRangeWeightsInterfaceId)
// and gets nothing from a map of another kind.

class ShadeContext;  // the host's shading point

namespace huewright {

inline constexpr unsigned long kRangeWeightsInterfaceId = 0x48570001UL;

struct RangeWeightValues {
  float shadows = 0.0f;
  float midtones = 0.0f;
  float highlights = 0.0f;
};

class IRangeWeights {
 public:
  // The weights for a colour of this HLS lightness, under the settings of the map's last update.
  virtual RangeWeightValues WeightsForLightness(float lightness) = 0;
  // The weights the range stages use at this shading point, measured on the colour the channel and global stages
  // make of the inputs there. Safe on many shading threads at once, like the map's evaluation.
  virtual RangeWeightValues WeightsAt(ShadeContext& sc) = 0;

 protected:
  ~IRangeWeights() = default;
};

}  // namespace huewright
