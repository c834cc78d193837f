// `huewright eval` end to end: the protocol, and colours that only the real map's stages can give.

#include <gtest/gtest.h>

#include <sstream>

#include "tests/cli/tool_process.h"

namespace {

// Turns each entry of sets into its own "--set name=value" pair, puts extra behind them and feeds
// input to the tool's standard input. The sets are taken by value so that their strings can be
// moved into the arguments.
ToolRun Eval(std::vector<std::string> sets, const std::string& input, std::vector<std::string> extra = {}) {
  std::vector<std::string> arguments = {"eval"};
  for (std::string& set : sets) {
    arguments.push_back("--set");
    arguments.push_back(std::move(set));
  }
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return RunTool(arguments, input);
}

// A final newline adds no empty line, so "a\nb\n" gives two entries and the size can be compared
// with the number of samples.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(Eval, GivesTheMapsColorsThroughEveryKindOfStage) {
  struct Case {
    const char* what;
    std::vector<std::string> sets;
    const char* input;
    const char* expected;
  };
  // Each input line holds background, foreground and foreground B as r g b a. A channel whose
  // source is not set combines the background with itself: Screen gives 0.5 + 0.5 - 0.25 = 0.75,
  // and Divide gives 0.5 / 0.5 = 1 for the colours, while its alpha, taken from the foreground,
  // gives 0.5 / 0.25 = 2 in the third sample.
  const Case cases[] = {
      {"Screen of 0.5 over 0.5", {"globalOperation=Screen"}, "0.5 0.5 0.5 1  0.5 0.5 0.5 1  0 0 0 1\n",
       "0.75 0.75 0.75 1\n"},
      // Alpha carries the quotient untouched to the output: x/0 is inf, 0/0 is nan.
      {"Divide, alpha from the foreground",
       {"globalOperation=Divide", "alphaOperation=Alpha", "alphaSource=FG"},
       "0.5 0.5 0.5 0.5  0 0 0 0  0 0 0 1\n"
       "0.5 0.5 0.5 0  0 0 0 0  0 0 0 1\n"
       "0.5 0.5 0.5 0.5  0 0 0 0.25  0 0 0 1\n",
       "1 1 1 inf\n1 1 1 nan\n1 1 1 2\n"},
      {"blend 0.25 of white over transparent black blends alpha too",
       {"blend=0.25", "redSource=FG", "greenSource=FG", "blueSource=FG", "alphaSource=FG", "alphaOperation=Alpha"},
       "0 0 0 0  1 1 1 1  0 0 0 1\n", "0.25 0.25 0.25 0.25\n"},
      {"blend 0 returns the background exactly, a negative NaN printed as nan", {"blend=0"},
       "0.2 0.3 0.4 -nan  1 1 1 1  1 1 1 1\n", "0.200000003 0.300000012 0.400000006 nan\n"},
      {"Invert + Copy of the foreground, alpha passed through from the background",
       {"globalOperation=Invert + Copy", "redSource=FG", "greenSource=FG", "blueSource=FG"},
       "0 0 0 0.5  1 1 1 1  0 0 0 1\n", "0 0 0 0.5\n"},
  };
  for (const Case& c : cases) {
    const ToolRun run = Eval(c.sets, c.input);
    // EXPECT instead of ASSERT lets the remaining cases run after one fails.
    EXPECT_EQ(run.exitStatus, 0) << c.what << ": " << run.err;
    EXPECT_EQ(run.out, c.expected) << c.what;
  }
}

TEST(Eval, HlsWorkingModeWithoutRevertPutsHueLightnessAndSaturationIntoRgb) {
  const ToolRun run = Eval({"globalOperation=HLS Working Mode", "revertWorkMode=false"}, "1 0 0 1  0 0 0 1  0 0 0 1\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::istringstream fields(run.out);
  // The start value of -1 fails every check below, so a line with too few fields cannot pass.
  float hue = -1, lightness = -1, saturation = -1, alpha = -1;
  fields >> hue >> lightness >> saturation >> alpha;
  // (0, 0.5, 1) leaves the working mode; at lightness 0.5 the midtones weight of 0.999 then desaturates it by 0.1 %.
  EXPECT_NEAR(hue, 0.0f, 1e-3f) << run.out;
  // Pure red has lightness (1 + 0) / 2 = 0.5. The tolerance of 1e-3 leaves room for the 0.1 %
  // desaturation, which moves a component between 0 and 1 by at most 0.001.
  EXPECT_NEAR(lightness, 0.5f, 1e-3f) << run.out;
  EXPECT_NEAR(saturation, 1.0f, 1e-3f) << run.out;
  EXPECT_EQ(alpha, 1.0f) << run.out;
}

TEST(Eval, SkipsCommentsAndBlankLinesAndKeepsOrderOverManyBlocks) {
  // More samples than one block of the tool, each with its own grey background: Screen of c over c is c(2 - c),
  // up to the range stage's slight saturation change, which leaves a grey grey.
  std::string input = "# background, foreground, foreground B\n\n";
  const int samples = 40000;
  // The greys repeat every 1000 samples, and the comment and blank lines, one ending in "\r\n",
  // come after samples 0, 7000 and so on up to 35000. They must neither bring an answer nor shift
  // the ones that follow.
  for (int i = 0; i < samples; ++i) {
    const float c = static_cast<float>(i % 1000) / 1000.0f;
    const std::string grey = std::to_string(c);
    input += grey + " " + grey + " " + grey + " 1   0 0 0 1   0 0 0 1\n";
    if (i % 7000 == 0) input += "   # a comment between samples\r\n\t\n";
  }
  const ToolRun run = Eval({"globalOperation=Screen"}, input);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(samples));
  for (int i = 0; i < samples; i += 1237) {
    std::istringstream fields(lines[static_cast<std::size_t>(i)]);
    float r = 0, g = 0, b = 0, a = 0;
    fields >> r >> g >> b >> a;
    // Goes through the same six-decimal text as the input, so that the expectation starts from the
    // value the tool was given.
    const float c = std::stof(std::to_string(static_cast<float>(i % 1000) / 1000.0f));
    EXPECT_NEAR(r, c * (1.0f - c) + c, 1e-5f) << "line " << i;
    EXPECT_NEAR(g, r, 1e-6f) << "line " << i;
    EXPECT_NEAR(b, r, 1e-6f) << "line " << i;
    EXPECT_EQ(a, 1.0f) << "line " << i;
  }
}

// The ignored sample of 9 9 9 0.1 is far from color1, so any use of it would show in the text
// comparison.
TEST(Eval, DisabledInputsAreTheirConstantColorWithAlphaOne) {
  // The background sample is ignored when map1Enabled is 0: the result is that of a sample equal to color1, alpha 1.
  const ToolRun disabled = Eval({"map1Enabled=0", "color1=0.2,0.4,0.6", "satMultMaster=1.5"},
                                "9 9 9 0.1  0 0 0 1  0 0 0 1\n");
  const ToolRun asSample = Eval({"satMultMaster=1.5"}, "0.2 0.4 0.6 1  0 0 0 1  0 0 0 1\n");
  ASSERT_EQ(disabled.exitStatus, 0) << disabled.err;
  EXPECT_EQ(disabled.out, asSample.out);
  // Two empty outputs would be equal as well, and only the first run's exit status is checked.
  EXPECT_NE(disabled.out, "") << "no result";
}

TEST(Eval, SubMapColorsArriveUnclampedWithTheirAlpha) {
  // Add of the background to itself doubles every component that passes through the stages untouched.
  const ToolRun run = Eval({"globalOperation=Add", "alphaOperation=Alpha"},
                           "2 -1 0.5 0.3  0 0 0 1  0 0 0 1\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::istringstream fields(run.out);
  std::string r, g, b, a;
  fields >> r >> g >> b >> a;
  // Alpha is 0.3 + 0.3, printed with nine digits. The fields are read as strings to compare
  // exactly that text. Red is only required not to be 1, since later stages may change it from 2 +
  // 2.
  EXPECT_EQ(a, "0.600000024") << run.out;
  EXPECT_NE(r, "1") << "red was clamped: " << run.out;
}

TEST(Eval, AMalformedLineIsAnErrorNamingItsLineAfterTheGoodOnes) {
  const ToolRun run = Eval({}, "0 0 0 1 0 0 0 1 0 0 0 1\n# fine\n0 0 0 1 0 0 0 1 0 0 0\n0 0 0 1 0 0 0 1 0 0 0 1\n");
  EXPECT_EQ(run.exitStatus, 4);
  EXPECT_EQ(Lines(run.out).size(), 1u) << "the sample before the bad line is answered";
  EXPECT_EQ(run.err,
            "huewright: error: line 3 of standard input: 11 numbers instead of 12; give 12 numbers a line: "
            "background, foreground and foreground B, each r g b a\n");
}

TEST(Eval, TheSameOnOneThreadAsOnMany) {
  std::string input;
  for (int i = 0; i < 5000; ++i) {
    const float x = static_cast<float>(i) / 5000.0f;
    input += std::to_string(x) + " " + std::to_string(1.0f - x) + " 0.3 1  0.2 0.9 " + std::to_string(x) +
             " 0.5  1 0 0 1\n";
  }
  const std::vector<std::string> grade = {"lowTintValue=0.6", "lowTintStrength=0.5", "midSatValue=1.4",
                                          "inputGamma=0.8", "redSource=FG"};
  const ToolRun one = Eval(grade, input, {"--threads", "1"});
  const ToolRun many = Eval(grade, input, {"--threads", "8"});
  ASSERT_EQ(one.exitStatus, 0) << one.err;
  // The texts must be identical, with no tolerance, so neither the order of the answers nor a
  // single digit may depend on the thread count.
  EXPECT_EQ(one.out, many.out);
  EXPECT_EQ(Lines(one.out).size(), 5000u);
}

// An rgb line of three numbers stands for alpha 1, and a fourth number sets it. The same holds for
// the options: "0.9, 0, 0" has to act like the "0.9 0 0 1" of the full lines, spaces included.
TEST(Eval, RgbLinesTakeTheForegroundsFromTheOptionsAndAnswerAsFullLines) {
  // The foregrounds matter here: a Screen with foreground A and a colour mix with foreground B.
  const std::vector<std::string> sets = {"globalOperation=Screen", "redSource=FG B"};
  const ToolRun full = Eval(sets,
                            "0.5 0.25 0.125 1  0.5 0.5 0.5 0.75  0.9 0 0 1\n"
                            "0.1 0.2 0.3 0.5  0.5 0.5 0.5 0.75  0.9 0 0 1\n");
  ASSERT_EQ(full.exitStatus, 0) << full.err;
  ASSERT_EQ(Lines(full.out).size(), 2u);
  const ToolRun rgb = Eval(sets, "0.5 0.25 0.125\n# a comment\n0.1 0.2 0.3 0.5\n",
                           {"--rgb", "--foreground", "0.5,0.5,0.5,0.75", "--foreground-b", "0.9, 0, 0"});
  EXPECT_EQ(rgb.exitStatus, 0) << rgb.err;
  EXPECT_EQ(rgb.out, full.out);

  // Bad input lines end with status 4 and bad options with status 2. The option cases have empty
  // input, so the refusal cannot come from reading a line.
  const struct {
    std::vector<std::string> extra;
    std::string input;
    int status;
    std::string message;
  } refusals[] = {
      {{"--rgb"}, "0.5 0.5\n", 4, "line 1 of standard input: 2 numbers instead of 3 or 4"},
      {{"--rgb"}, "0.5 0.5 0.5 1 0\n", 4, "line 1 of standard input: more than 4 numbers"},
      {{"--rgb", "--foreground", "1,0"}, "", 2, "--foreground \"1,0\" is not a colour r,g,b or r,g,b,a"},
      {{"--rgb", "--foreground-b", "1,0,0,1,1"}, "", 2, "--foreground-b \"1,0,0,1,1\" is not a colour"},
      {{"--foreground", "1,0,0"}, "", 2, "--foreground gives the foreground of --rgb lines"},
  };
  for (const auto& c : refusals) {
    const ToolRun run = Eval({}, c.input, c.extra);
    EXPECT_EQ(run.exitStatus, c.status) << c.message;
    EXPECT_NE(run.err.find("huewright: error: " + c.message), std::string::npos) << run.err;
  }
}
