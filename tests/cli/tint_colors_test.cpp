// --set of a tint's colour or numbers acts as the user's edit in the map's panel: the other form of the row follows,
// and params, eval and render see the two in agreement.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "tests/cli/tool_process.h"

namespace {

// The value column of a parameter's params row (columns stand two or more spaces apart).
std::string ListedValue(const std::string& listing, const std::string& name) {
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> columns;
    std::size_t start = line.find_first_not_of(' ');
    while (start != std::string::npos) {
      std::size_t end = line.find("  ", start);
      columns.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
      start = end == std::string::npos ? end : line.find_first_not_of(' ', end);
    }
    if (columns.size() >= 5 && columns[1] == name) return columns[4];
  }
  return "";
}

std::vector<float> Numbers(const std::string& text) {
  std::vector<float> numbers;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, ',');) numbers.push_back(std::stof(part));
  return numbers;
}

struct TintCase {
  const char* what;
  std::vector<std::string> sets;
  const char* color;      // the row's colour parameter
  const char* value;       // its tint value parameter
  const char* strength;    // its strength parameter
  float red, green, blue;  // the colour params lists
  float tintValue, tintStrength;
};

TEST(TintColors, TheOtherFormOfTheRowFollowsASet) {
  const TintCase cases[] = {
      {"picking pure green sets hue 1/3 at full strength", {"lowTint=0,1,0"}, "lowTint", "lowTintValue",
       "lowTintStrength", 0.0f, 1.0f, 0.0f, 0.33333334f, 1.0f},
      {"picking a grey clears both numbers", {"midTintValue=0.5", "midTintStrength=0.5", "midTint=0.3,0.3,0.3"},
       "midTint", "midTintValue", "midTintStrength", 0.3f, 0.3f, 0.3f, 0.0f, 0.0f},
      {"a typed strength recolours the picked swatch at its brightness", {"masterTint=0,0,1", "masterTintStrength=0.5"},
       "masterTint", "masterTintValue", "masterTintStrength", 0.5f, 0.5f, 1.0f, 0.6666667f, 0.5f},
      {"a tint value of 1 shows the hue just below 1", {"highlightTintStrength=1", "highlightTintValue=1"},
       "highlightTint", "highlightTintValue", "highlightTintStrength", 1.0f, 0.0f, 0.006f, 1.0f, 1.0f},
      {"a fourth number is the swatch's alpha, which the map does not read", {"lowTint=0,1,0,0.5"}, "lowTint",
       "lowTintValue", "lowTintStrength", 0.0f, 1.0f, 0.0f, 0.33333334f, 1.0f},
      // Its saturation would be 8, a strength far beyond 0 to 1 that --set and grade files then refuse.
      {"a colour below 0, which no picker gives, is written as a script writes it", {"lowTint=0,-7,1"}, "lowTint",
       "lowTintValue", "lowTintStrength", 0.0f, -7.0f, 1.0f, 0.0f, 0.0f},
  };
  for (const TintCase& c : cases) {
    std::vector<std::string> arguments = {"params"};
    for (const std::string& set : c.sets) arguments.insert(arguments.end(), {"--set", set});
    const ToolRun run = RunTool(arguments);
    ASSERT_EQ(run.exitStatus, 0) << c.what << ": " << run.err;
    const std::vector<float> color = Numbers(ListedValue(run.out, c.color));
    ASSERT_EQ(color.size(), 3u) << c.what << "\n" << run.out;
    EXPECT_NEAR(color[0], c.red, 1e-4f) << c.what;
    EXPECT_NEAR(color[1], c.green, 1e-4f) << c.what;
    EXPECT_NEAR(color[2], c.blue, 1e-4f) << c.what;
    EXPECT_FLOAT_EQ(std::stof(ListedValue(run.out, c.value)), c.tintValue) << c.what;
    EXPECT_FLOAT_EQ(std::stof(ListedValue(run.out, c.strength)), c.tintStrength) << c.what;
  }
}

TEST(TintColors, APickedMasterTintColorTintsTheMap) {
  // Grey under a blue master tint at half strength turns blue, not red (hue 0 would be red).
  const ToolRun run = RunTool({"eval", "--set", "masterTint=0,0,1", "--set", "masterTintStrength=0.5"},
                              "0.5 0.5 0.5 1  0 0 0 1  0 0 0 1\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::istringstream out(run.out);
  float r = 0, g = 0, b = 0;
  ASSERT_TRUE(out >> r >> g >> b) << run.out;
  EXPECT_GT(b, r + 0.2f) << run.out;
  EXPECT_FLOAT_EQ(r, g) << run.out;
}

TEST(TintColors, AGoldenHighlightTintLeavesColorsAboveWhiteNeutral) {
  // Grey 0.9 turns golden; grey 1.1 and 4 lie above white, where the tint is a grey and pulls nothing toward blue.
  const ToolRun run = RunTool({"eval", "--set", "highlightTint=1,0.923,0.65"},
                              "0.9 0.9 0.9 1 0 0 0 1 0 0 0 1\n1.1 1.1 1.1 1 0 0 0 1 0 0 0 1\n4 4 4 1 0 0 0 1 0 0 0 1\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, "0.91208595 0.900849044 0.861009121 1\n1.10000002 1.10000002 1.10000002 1\n4 4 4 1\n");
}

TEST(TintColors, ASavedSceneKeepsTheFollowedNumbers) {
  ScratchFolder folder;
  const ToolRun save = RunTool({"render", "--size", "8x8", "--quiet", "--set", "lowTint=1,0.5,0", "--save-scene",
                                folder.Path("s.hws"), "-o", folder.Path("s.exr")});
  ASSERT_EQ(save.exitStatus, 0) << save.err;
  const ToolRun listing = RunTool({"params", "--scene", folder.Path("s.hws")});
  ASSERT_EQ(listing.exitStatus, 0) << listing.err;
  EXPECT_NEAR(std::stof(ListedValue(listing.out, "lowTintValue")), 1.0f / 12.0f, 1e-6f) << listing.out;
  EXPECT_FLOAT_EQ(std::stof(ListedValue(listing.out, "lowTintStrength")), 1.0f) << listing.out;
}

}  // namespace
