// Grade files: the text format on its own, and --settings / params --write-settings through the tool.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/cli/tool_process.h"
#include "tools/grade/settings_text.h"

namespace {

// Writes the parsed lines as number:name=value; so that one comparison covers their order, their
// text and the line each came from.
std::string Names(const SettingsText& parsed) {
  std::string names;
  for (const SettingsLine& line : parsed.lines) {
    names += std::to_string(line.lineNumber) + ":" + line.name + "=" + line.value + ";";
  }
  return names;
}

}  // namespace

TEST(SettingsText, ReadsNameValueLinesAroundCommentsAndBlankLines) {
  const SettingsText parsed = ParseSettingsText(
      "# a grade\n"
      "\n"
      "inputGamma=0.8\n"
      "  lowTint = 0.5, 0.7,1   # cool shadows\r\n"
      "\t\n"
      "globalOperation=Copy (Replace)\n"
      "blend=0.25");  // no newline at the end
  EXPECT_EQ(parsed.errorLine, 0) << parsed.problem;
  EXPECT_EQ(Names(parsed), "3:inputGamma=0.8;4:lowTint=0.5, 0.7,1;6:globalOperation=Copy (Replace);7:blend=0.25;");
  EXPECT_EQ(ParseSettingsText("").lines.size(), 0u);
  EXPECT_EQ(ParseSettingsText("\n# only a comment\n\n").errorLine, 0);
  // A byte-order mark that a Windows editor put before the first name; only at the start of the file.
  EXPECT_EQ(Names(ParseSettingsText("\xEF\xBB\xBFinputGamma=0.8\nblend=0.5\n")), "1:inputGamma=0.8;2:blend=0.5;");
  // On a later line the same three bytes are part of the name, which makes that line a bad one.
  EXPECT_EQ(ParseSettingsText("blend=0.5\n\xEF\xBB\xBFinputGamma=0.8\n").errorLine, 2);
}

TEST(SettingsText, NamesTheFirstBadLineAndKeepsNothing) {
  // A comment is cut off before the value is checked, so "blend=# ..." has no value. For a name
  // set twice, the error is placed on the second line and its text points back to the first.
  const struct {
    const char* text;
    int line;
    const char* problem;
  } cases[] = {
      {"blend=0.5\ninputGamma 0.8\n", 2, "is not NAME=VALUE"},
      {"=0.5\n", 1, "names no parameter"},
      {"in put=1\n", 1, "is not a parameter name"},
      {"in\rput=1\n", 1, "\"in?put\" is not a parameter name"},  // quoted printable, so the message stays one line
      {"blend=\n", 1, "has no value"},
      {"blend=# the value went missing\n", 1, "has no value"},
      {"blend=0.5\n\nblend=0.6\n", 3, "already set on line 1"},
  };
  for (const auto& c : cases) {
    const SettingsText parsed = ParseSettingsText(c.text);
    EXPECT_EQ(parsed.errorLine, c.line) << c.text;
    EXPECT_NE(parsed.problem.find(c.problem), std::string::npos) << c.text << " gave: " << parsed.problem;
    EXPECT_FALSE(parsed.fix.empty()) << c.text;
    // The first row has a good line before the bad one; it must be dropped too, so a caller cannot
    // apply half a file.
    EXPECT_TRUE(parsed.lines.empty()) << c.text;
  }
  // The length is given because a view made from the pointer alone would end at the NUL after
  // "x=0" and never show it to the parser.
  const SettingsText withNul = ParseSettingsText(std::string_view("blend=0.5\nx=0\0.5\n", 18));
  EXPECT_EQ(withNul.errorLine, 2);
  EXPECT_NE(withNul.problem.find("NUL"), std::string::npos) << withNul.problem;
}

TEST(GradeFile, WrittenSettingsReadBackToTheSameMapAndColors) {
  ScratchFolder folder;
  const std::string grade = folder.Path("shot.grade");
  const ToolRun written = RunTool({"params", "--preset", "demo", "--set", "globalOperation=Multiply", "--set",
                                   "map2Enabled=0", "--set", "redSource=FG", "--write-settings", grade});
  ASSERT_EQ(written.exitStatus, 0) << written.err;
  const std::string text = ReadTextFile(grade);
  // The leading newline ties the match to the start of a line, so a longer name with the same
  // ending does not count.
  EXPECT_NE(text.find("\nglobalOperation=Multiply\n"), std::string::npos) << text;
  // The value was given as 0 but is written as false: the file holds the parameter's value, not
  // the text that was typed.
  EXPECT_NE(text.find("\nmap2Enabled=false\n"), std::string::npos) << text;
  // No --set named inputGamma, so this value comes from the preset; a grade has to carry preset
  // values as well to work without it.
  EXPECT_NE(text.find("\ninputGamma=0.8\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("color1="), std::string::npos) << "a new map's starting colours are not part of a grade:\n" << text;

  // The file sets the map exactly as the options did: the listings agree, and so do evaluated colours.
  const ToolRun fromOptions = RunTool({"params", "--preset", "demo", "--set", "globalOperation=Multiply", "--set",
                                       "map2Enabled=0", "--set", "redSource=FG"});
  // The preset is not named here, so the listing can agree with the one above only if the file
  // holds what the preset changed.
  const ToolRun fromFile = RunTool({"params", "--settings", grade});
  ASSERT_EQ(fromFile.exitStatus, 0) << fromFile.err;
  EXPECT_EQ(fromFile.out, fromOptions.out);
  const std::string samples = "0.3 0.5 0.7 1  0.5 0.2 0.9 1  0 0 0 1\n0.9 0.1 0.05 0.5  0.1 0.1 0.1 1  1 1 1 1\n";
  const ToolRun evalOptions = RunTool({"eval", "--preset", "demo", "--set", "globalOperation=Multiply", "--set",
                                       "map2Enabled=0", "--set", "redSource=FG"}, samples);
  const ToolRun evalFile = RunTool({"eval", "--settings", grade}, samples);
  ASSERT_EQ(evalFile.exitStatus, 0) << evalFile.err;
  EXPECT_EQ(evalFile.out, evalOptions.out);
  // Guards the comparison above: if these samples came out the same under default settings, equal
  // outputs would say nothing about the grade.
  const ToolRun evalDefault = RunTool({"eval"}, samples);
  EXPECT_NE(evalFile.out, evalDefault.out);

  // A default map writes a grade of no settings at all.
  ASSERT_EQ(RunTool({"params", "--write-settings", folder.Path("empty.grade")}).exitStatus, 0);
  EXPECT_EQ(ParseSettingsText(ReadTextFile(folder.Path("empty.grade"))).lines.size(), 0u);
}

TEST(GradeFile, SetOverridesTheFileAndLaterFilesOverrideEarlierOnes) {
  ScratchFolder folder;
  WriteTextFile(folder.Path("a.grade"), "inputGamma=0.8\nblend=0.5\n");
  WriteTextFile(folder.Path("b.grade"), "blend=0.25\n");
  // The --set stands before both files and still wins, giving inputGamma 0.5 and not 0.8. Between
  // the files the order does count: blend is 0.25 from b.grade, not 0.5 from a.grade.
  const ToolRun run = RunTool({"params", "--set", "inputGamma=0.5", "--settings", folder.Path("a.grade"),
                               "--settings", folder.Path("b.grade"), "--write-settings", folder.Path("out.grade")});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(Names(ParseSettingsText(ReadTextFile(folder.Path("out.grade")))), "2:blend=0.25;3:inputGamma=0.5;");
}

TEST(GradeFile, ABadFileStopsWithItsNameLineAndFix) {
  ScratchFolder folder;
  const std::string grade = folder.Path("shot.grade");
  // The rows cover a line that does not parse, an unknown name, a number out of range and an
  // unknown item. The last three are well-formed lines, so the file's name and line number must
  // also reach errors found when the setting is applied.
  const struct {
    const char* text;
    int status;
    const char* message;
  } cases[] = {
      {"# ok\ninputGamma=0.8\nsaturation 2\n", 2, "shot.grade\" line 3: \"saturation 2\" is not NAME=VALUE; write"},
      {"inputGama=0.8\n", 2, "shot.grade\" line 1: unknown parameter \"inputGama\"; did you mean inputGamma"},
      {"\n\ninputGamma=100\n", 2, "shot.grade\" line 3: inputGamma=100: out of range 0.01 to 32; give"},
      {"globalOperation=Sideways\n", 2, "line 1: globalOperation=Sideways: no such item; give"},
  };
  for (const auto& c : cases) {
    WriteTextFile(grade, c.text);
    const ToolRun run = RunTool({"render", "--settings", grade, "-o", folder.Path("out.png")});
    EXPECT_EQ(run.exitStatus, c.status) << c.text;
    // The 10 characters cut off are "shot.grade", which leaves the folder with its slash; the name
    // itself is checked through the row's message.
    EXPECT_NE(run.err.find("huewright: error: grade file \"" + grade.substr(0, grade.size() - 10)), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // One newline means one error line, with no second message following it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder.Path("out.png")));
  }
  // A grade file that cannot be read ends with 3, apart from the 2 for bad contents above; one
  // that cannot be written ends with 5.
  const ToolRun missing = RunTool({"eval", "--settings", folder.Path("absent.grade")});
  EXPECT_EQ(missing.exitStatus, 3);
  EXPECT_NE(missing.err.find("cannot read grade file"), std::string::npos) << missing.err;
  const ToolRun unwritable = RunTool({"params", "--write-settings", folder.Path("no/such/folder.grade")});
  EXPECT_EQ(unwritable.exitStatus, 5);
  EXPECT_NE(unwritable.err.find("huewright: error: "), std::string::npos) << unwritable.err;
}
