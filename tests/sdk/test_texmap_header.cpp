// The map base class hands a plug-in what every map needs, not the host's own stand-in maps: if sdk/texmap.h
// brought in ConstantTexmap or ImageTexmap, the names used below would be ambiguous and this file would not compile.

#include <gtest/gtest.h>

#include "sdk/texmap.h"

namespace {

struct ConstantTexmap {
  int plugInsOwn = 1;
};
struct ImageTexmap {
  int plugInsOwn = 2;
};

}  // namespace

// At global scope, where the host's classes of the same names would be found too.
TEST(TexmapHeader, LeavesTheStandInMapsOut) { EXPECT_EQ(ConstantTexmap{}.plugInsOwn + ImageTexmap{}.plugInsOwn, 3); }
