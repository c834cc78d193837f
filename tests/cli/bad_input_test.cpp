// Bad input of every kind: one clear line on stderr, an exit status that says what failed (2 usage, 3 an input
// missing, 4 an input damaged, 5 an output not written, 1 anything else), and no output file left.

#include <gtest/gtest.h>

#include "tests/cli/tool_process.h"

namespace {

// The PNG fixture starts with the standard eight-byte PNG signature and goes on as text, so a
// check of the signature alone passes and the damage shows when the contents are decoded. The
// scene fixture is text from its first byte.
void PrepareFixtures(const ScratchFolder& folder) {
  WriteTextFile(folder.Path("corrupt.png"), "\x89PNG\r\n\x1a\nnot really a picture");
  WriteTextFile(folder.Path("corrupt.hws"), "this is no scene file at all, just some text");
  // Many failing renders below name this file as their output; its known text lets the test prove
  // after the loop that none of them replaced it.
  WriteTextFile(folder.Path("out.png"), "precious old output");
}

}  // namespace

// The cases share one scratch folder and leftovers are checked after the loop, so a stray file
// fails the test without telling which case wrote it.
TEST(BadInput, EachGetsOneLineAndTheRightExitStatusAndLeavesNoFile) {
  ScratchFolder folder;
  PrepareFixtures(folder);
  // A valid scene, then its first half as a truncated one.
  const ToolRun saved = RunTool({"render", "--size", "8x8", "--save-scene", folder.Path("good.hws"), "-o", folder.Path("good.png")});
  // An ASSERT, as the truncated scene is cut from the file this run saves. Its good.hws and
  // good.png stay in the folder and so belong to the list of files at the end.
  ASSERT_EQ(saved.exitStatus, 0) << saved.err;
  const std::string scene = ReadTextFile(folder.Path("good.hws"));
  // Half of the bytes, rounded down: 1001 would leave 500. Unlike corrupt.hws this file begins as
  // a real scene and then breaks off.
  WriteTextFile(folder.Path("truncated.hws"), scene.substr(0, scene.size() / 2));
  const std::string out = folder.Path("out.png");

  // The message leaves out the prefix "huewright: error: ", which the loop puts in front before
  // comparing.
  struct Case {
    std::vector<std::string> arguments;
    int exitStatus;
    std::string message;  // the whole stderr line, or its start when it ends in "..."
  };
  // Built at run time because arguments and messages quote scratch paths. 32768x32768 is
  // 1,073,741,824 pixels, about four times the 268 million its message names. /proc exists on
  // Linux but takes no new files even from root, so that case doesn't depend on which user runs
  // the tests.
  const Case cases[] = {
      {{"rendr"}, 2, "unknown subcommand \"rendr\"; did you mean render? (subcommands: render, eval, lut, params, info, edit)"},
      {{"render", "--bogus", "-o", out}, 2, "The following argument was not expected: --bogus; see huewright render --help"},
      {{"render"}, 2, "--output is required; see huewright render --help"},
      {{}, 2, "A subcommand is required; see huewright --help"},
      {{"render", "--set", "blend=abc", "-o", out}, 2, "blend=abc: not a number; give blend a number from 0 to 1"},
      {{"render", "--set", "blend=1.5", "-o", out}, 2, "blend=1.5: out of range 0 to 1; give blend a number from 0 to 1"},
      {{"render", "--set", "inputGamma=0", "-o", out}, 2,
       "inputGamma=0: out of range 0.01 to 32; give inputGamma a number from 0.01 to 32"},
      {{"render", "--set", "hueOffsetMaster=nan", "-o", out}, 2, "hueOffsetMaster=nan: not a finite number; give..."},
      {{"render", "--set", "inputGama=0.5", "-o", out}, 2,
       "unknown parameter \"inputGama\"; did you mean inputGamma, inputLow or inputHigh? (huewright params lists all 50)"},
      {{"render", "--set", "globalOperation=Multiplex", "-o", out}, 2,
       "globalOperation=Multiplex: no such item; give globalOperation an index from 0 to 8 or an item: 0 Copy "
       "(Replace) | 1 Screen | 2 Add | 3 Multiply | 4 Subtract | 5 Invert + Copy | 6 Divide | 7 HLS Working Mode | 8 "
       "HSV Working Mode"},
      {{"render", "--set", "redOperation=12", "-o", out}, 2, "redOperation=12: index out of range 0 to 11; give..."},
      {{"render", "--set", "map1Enabled=maybe", "-o", out}, 2,
       "map1Enabled=maybe: not a bool; give map1Enabled 0, 1, true or false"},
      {{"render", "--set", "color1=1,0", "-o", out}, 2,
       "color1=1,0: not three numbers r,g,b; give color1 a colour \"r,g,b\" such as 1,0.5,0"},
      {{"render", "--set", "map1=photo.png", "-o", out}, 2,
       "map1=photo.png: a map parameter; give map1 an image, through --background, --foreground or --foreground-b"},
      {{"render", "--set", "blend", "-o", out}, 2, "--set \"blend\" is not NAME=VALUE; write it like --set blend=0.5"},
      // What the user typed is quoted with its control characters shown as '?', so the message stays one line.
      {{"render", "--set", "blend=0.5\r7", "-o", out}, 2, "blend=0.5?7: not a number; give blend a number from 0 to 1"},
      {{"render", "--set", "ble\nnd=1", "-o", out}, 2, "unknown parameter \"ble?nd\"; did you mean ..."},
      {{"render", "--preset", "sunset", "-o", out}, 2, "unknown preset \"sunset\"; use --preset demo"},
      {{"render", "--size", "0x5", "-o", out}, 2, "--size \"0x5\" is out of range; give the size as WIDTHxHEIGHT..."},
      {{"render", "--size", "32768x32768", "-o", out}, 2, "--size \"32768x32768\" is too large; give at most 268 million..."},
      {{"render", "--size", "big", "-o", out}, 2, "--size \"big\" is not WIDTHxHEIGHT; give the size as WIDTHxHEIGHT..."},
      {{"render", "--threads", "0", "-o", out}, 2, "--threads \"0\" is not a thread count; give a whole number..."},
      {{"render", "--time", "soon", "-o", out}, 2, "--time \"soon\" is not a whole number of ticks; give host ticks..."},
      {{"render", "-o", folder.Path("out.bmp")}, 2,
       "cannot tell the image format of output \"" + folder.Path("out.bmp") + "\"; end the name in .png, .jpg, .tif or .exr"},
      {{"render", "--depth", "16", "-o", folder.Path("out.jpg")}, 2, "jpeg output cannot hold 16 samples; use --depth 8"},
      {{"render", "--background", folder.Path("missing.png"), "-o", out}, 3,
       "cannot read background image \"" + folder.Path("missing.png") + "\": no such file; check the path"},
      {{"render", "--foreground", folder.Path("corrupt.png"), "-o", out}, 4,
       "cannot read foreground image \"" + folder.Path("corrupt.png") + "\": ..."},
      {{"render", "--scene", folder.Path("corrupt.hws"), "-o", out}, 4,
       "cannot load scene \"" + folder.Path("corrupt.hws") + "\": ..."},
      {{"render", "--scene", folder.Path("truncated.hws"), "-o", out}, 4,
       "cannot load scene \"" + folder.Path("truncated.hws") + "\": ..."},
      {{"params", "--scene", folder.Path("nothing.hws")}, 3,
       "cannot read scene \"" + folder.Path("nothing.hws") + "\": no such readable file; check the path"},
      {{"render", "-o", "/proc/huewright-test.png"}, 5, "cannot write into folder \"/proc\" (..."},
      {{"render", "-o", folder.Path("no/such/folder/x.png")}, 5, "cannot write into folder \"" + folder.Path("no/such/folder") + "\" (..."},
      {{"render", "--size", "4x4", "--save-scene", folder.Path("no/such/scene.hws"), "-o", out}, 5, "cannot save scene \"..."},
      {{"--module", folder.Path("missing.dlt"), "info"}, 1, "cannot load the plug-in module \"" + folder.Path("missing.dlt") + "\": ..."},
      {{"--module", folder.Path("corrupt.png"), "info"}, 1, "cannot load the plug-in module \"" + folder.Path("corrupt.png") + "\": ..."},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunTool(c.arguments);
    // Names the case in failure output by subcommand and third argument: {"render", "--set",
    // "blend=abc", ...} gives "render blend=abc". The size test keeps short lists such as
    // {"render"} from being read past their end.
    const std::string what = c.arguments.empty() ? "(no arguments)" : c.arguments.front() + " " + (c.arguments.size() > 2 ? c.arguments[2] : "");
    EXPECT_EQ(run.exitStatus, c.exitStatus) << what << "\n" << run.err;
    const std::string expected = "huewright: error: " + c.message;
    // An expected text ending in "..." is a prefix: the three dots are cut off and the rest has to
    // stand at the very start of stderr, since rfind from position 0 can match nowhere else.
    if (expected.size() > 3 && expected.compare(expected.size() - 3, 3, "...") == 0) {
      EXPECT_EQ(run.err.rfind(expected.substr(0, expected.size() - 3), 0), 0u) << what << "\n" << run.err;
    } else {
      EXPECT_EQ(run.err, expected + "\n") << what;
    }
    // Matters above all for the prefix cases, whose comparison ignores what follows: a second
    // line, or a line without its newline, is caught here.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line: " << run.err;
    EXPECT_TRUE(run.out.empty()) << what << ": " << run.out;
  }
  EXPECT_EQ(ReadTextFile(out), "precious old output") << "a failed render must not touch an existing output";
  // The vectors compare in order, so the names are listed alphabetically. Files from the refused
  // outputs, out.bmp and out.jpg, would show up here as extra entries.
  EXPECT_EQ(folder.Files(), (std::vector<std::string>{"corrupt.hws", "corrupt.png", "good.hws", "good.png", "out.png",
                                                      "truncated.hws"}))
      << "a failed render left a file behind";
}

// Reads the help as text and depends on its layout: an entry begins on a new line after two
// spaces, so a change of indentation fails these searches.
TEST(Help, ListsEveryOptionWithAnExample) {
  const ToolRun top = RunTool({"--help"});
  EXPECT_EQ(top.exitStatus, 0);
  for (const char* text : {"render", "eval", "params", "info", "--module", "Examples:"}) {
    EXPECT_NE(top.out.find(text), std::string::npos) << text;
  }
  const ToolRun render = RunTool({"render", "--help"});
  EXPECT_EQ(render.exitStatus, 0);
  EXPECT_NE(render.out.find("different sizes are fine"), std::string::npos) << render.out;
  for (const char* option : {"--background", "--foreground", "--foreground-b", "--set", "--scene", "--save-scene",
                             "--size", "--time", "--threads", "--preset", "--depth", "--quiet", "-o,--output",
                             "--layer", "--foreground-layer", "--foreground-b-layer", "--alpha", "--no-alpha",
                             "--compression", "--force"}) {
    // The space after the name ends the match, so "--foreground" doesn't find "--foreground-b";
    // the newline and indent before it keep out mentions inside other descriptions.
    const auto at = render.out.find("\n  " + std::string(option) + " ");
    ASSERT_NE(at, std::string::npos) << option;
    // The entry runs to the next line that starts an option, so an example on a wrapped line
    // counts. Searching from at + 1 passes over the entry's own newline. For the last option find
    // gives npos, and substr stops at the end of the text.
    const auto lineEnd = render.out.find("\n  -", at + 1);
    EXPECT_NE(render.out.substr(at, lineEnd - at).find("e.g."), std::string::npos) << option << " has no example";
  }
  // A section for each output format: its data formats and how it stores alpha.
  for (const char* line : {"\n  .png ", "\n  .jpg .jpeg ", "\n  .tif .tiff ", "\n  .exr "}) {
    const auto at = render.out.find(line);
    ASSERT_NE(at, std::string::npos) << line << " missing from\n" << render.out;
    // Unlike an option's entry this is a single line, up to the next newline: "alpha" and "8" have
    // to be on the same line as the file extensions.
    const std::string section = render.out.substr(at, render.out.find('\n', at + 1) - at);
    EXPECT_NE(section.find("alpha"), std::string::npos) << section;
    EXPECT_NE(section.find("8"), std::string::npos) << section;
  }
  for (const char* command : {"eval", "params", "info"}) {
    const ToolRun help = RunTool({command, "--help"});
    EXPECT_EQ(help.exitStatus, 0) << command;
    EXPECT_NE(help.out.find("Example"), std::string::npos) << command;
  }
}
