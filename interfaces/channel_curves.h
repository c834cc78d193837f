#pragma once
// The part of the Huewright map's grade that acts on each channel alone: the channel selection and global
// operation where they read one channel of the background, followed by the input and output levels. A LUT writer
// puts these curves in its 1D stage and samples only what follows them on its lattice. A tool finds this on the
// map with GetInterface(kChannelCurvesInterfaceId) and gets nothing from a map of another kind.

namespace huewright {

inline constexpr unsigned long kChannelCurvesInterfaceId = 0x48570C01UL;

class IChannelCurves {
 public:
  // Which background channel (0 red, 1 green, 2 blue) output channel `channel` (0 to 2) of those first stages
  // depends on alone, under the settings of the map's last update; -1 when it depends on several channels, on an
  // image in a foreground, or on none (a constant).
  virtual int CurveSource(int channel) = 0;
  // That channel's value after the first stages for a background whose channel CurveSource(channel) is `value`.
  // Safe on many threads at once, like the map's evaluation.
  virtual float CurveValue(int channel, float value) = 0;

 protected:
  ~IChannelCurves() = default;
};

}  // namespace huewright
