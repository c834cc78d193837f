#pragma once
// What the Huewright map's red, green and blue take from its inputs through their channel selection, and which
// of its parameters make them take it, so a tool can say what a grade depends on and which setting to change
// without knowing the map's lists or names. A tool finds this on the map with GetInterface(kGradeInputsInterfaceId)
// and gets nothing from a map of another kind. Standard library only, so any tool can include it.

namespace huewright {

inline constexpr unsigned long kGradeInputsInterfaceId = 0x48570D01UL;

// The map's three inputs: each a sub-map, or its constant colour where the sub-map is switched off or empty.
enum class GradeInput {
  Background,
  Foreground,
  ForegroundB,
};

inline constexpr int kNoSubMap = -1;

// What one output channel's selection reads. Parameters are IDs in the map's block.
struct ChannelRead {
  bool reads = false;  // false: the channel's selection gives a constant, and the fields below say nothing
  GradeInput input = GradeInput::Background;
  bool alpha = false;  // the input's alpha rather than its colour
  // The slot of the sub-map that gives the input, or kNoSubMap where the input's constant colour does. Whether
  // that sub-map's picture varies over the image is for the caller, who knows the sub-map's kind.
  int subMap = kNoSubMap;
  int operationParam = -1;    // the channel's operation list
  int sourceParam = -1;       // the channel's source list
  int backgroundSource = -1;  // the value of that list that reads the background instead
  int subMapParam = -1;       // the input's sub-map
  int enabledParam = -1;      // the switch that turns the input's sub-map off, for its constant colour
};

class IGradeInputs {
 public:
  // What output channel `channel` (0 red, 1 green, 2 blue) reads under the block's values at time t (the host's
  // ticks), whether or not the map has been updated for t. The stages after the selection may mix in the
  // background's colour whatever it reads. An out-of-range channel reads nothing.
  virtual ChannelRead ChannelReadAt(int channel, int t) = 0;

 protected:
  ~IGradeInputs() = default;
};

}  // namespace huewright
