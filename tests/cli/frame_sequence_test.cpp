// Frame patterns, frame lists and the batch plan made from them (no pictures are read).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "tests/cli/scratch_folder.h"
#include "tools/render/batch_plan.h"
#include "tools/render/frame_pattern.h"
#include "tools/common/tool_error.h"

namespace {

// Flattens a pattern to before|digits|after so that one string comparison covers all three fields;
// an empty optional becomes "none".
std::string Describe(const std::optional<FramePattern>& pattern) {
  if (!pattern) return "none";
  return pattern->before + "|" + std::to_string(pattern->digits) + "|" + pattern->after;
}

std::string Joined(const std::vector<int>& frames) {
  std::string text;
  for (int frame : frames) text += (text.empty() ? "" : ",") + std::to_string(frame);
  return text;
}

// The message of the usage error the call throws, or "no error".
template <typename Call>
std::string UsageMessage(const Call& call) {
  try {
    call();
  } catch (const ToolError& error) {
    // A ToolError of another status comes back with a prefix, so a check on how the message starts
    // fails and the text shows why. Exceptions of other types are not caught and end the test.
    return error.Status() == ExitStatus::usage ? error.what() : std::string("not a usage error: ") + error.what();
  }
  return "no error";
}

}  // namespace

TEST(FramePattern, FindsThePlaceholderInTheFileName) {
  // Expected texts are in the form Describe gives. A single '#' stands for four digits, while a
  // single '@' and a plain %d stand for one; longer runs count their characters. The '#' in
  // "take#2/shot.exr" belongs to a folder, so that path has no placeholder.
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"in/shot.####.exr", "in/shot.|4|.exr"},   {"shot.#.exr", "shot.|4|.exr"},
      {"shot.######.exr", "shot.|6|.exr"},       {"shot.@@@.exr", "shot.|3|.exr"},
      {"shot.@.exr", "shot.|1|.exr"},            {"shot.%04d.exr", "shot.|4|.exr"},
      {"shot_%d.png", "shot_|1|.png"},           {"take#2/shot.exr", "none"},
      {"plain.exr", "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(FindFramePattern(c.path)), c.expected) << c.path;
  // Ten '#' or more would give every frame the same name, its number cut off.
  for (const char* bad : {"a.##.b.@@.exr", "a.%s.exr", "a.%010d.exr", "a.%04.exr", "a.##########.exr",
                          "a.@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@.exr"}) {
    // Besides the overlong runs, the refused names hold two placeholders, a conversion other than
    // %d, a width of ten, and a %04 without its d. The message has to contain the path as it was
    // given.
    EXPECT_NE(UsageMessage([&] { FindFramePattern(bad); }).find(bad), std::string::npos) << bad;
  }
  const FramePattern pattern = *FindFramePattern("out/f.%04d.tif");
  // The digit count is a minimum width: 7 is padded to 0007, but 123456 keeps its six digits
  // instead of being cut to four.
  EXPECT_EQ(FramePath(pattern, 7), "out/f.0007.tif");
  EXPECT_EQ(FramePath(pattern, 123456), "out/f.123456.tif");
}

TEST(FramePattern, ReadsFrameListsAndRefusesBadOnes) {
  EXPECT_EQ(Joined(ParseFrameList("1001-1005")), "1001,1002,1003,1004,1005");
  // The end of a range is included when the step lands on it: 1, 4, 7, 10. In 0-9x5 below, the
  // step after 5 would be 10, past the end, so the list stops at 5.
  EXPECT_EQ(Joined(ParseFrameList("1-10x3")), "1,4,7,10");
  EXPECT_EQ(Joined(ParseFrameList(" 1, 5 ,10-12 ")), "1,5,10,11,12");
  EXPECT_EQ(Joined(ParseFrameList("7")), "7");
  EXPECT_EQ(Joined(ParseFrameList("0-9x5")), "0,5");
  // The frame numbers' limits: 0 to 99999999.
  EXPECT_EQ(Joined(ParseFrameList("99999999")), "99999999");
  EXPECT_EQ(Joined(ParseFrameList("0")), "0");
  // The rows with a step of 0 include a huge range, which must be refused for its step and not for
  // its size. The last row stays within the limit in its first part, with 1000000 frames, and goes
  // over by the two frames of the second, so the limit applies to the whole list.
  const struct {
    const char* text;
    const char* fragment;  // what the message must say about it
  } bad[] = {
      {"", "--frames is empty"},
      {"5-1", "\"5-1\" ends before it starts"},
      {"1-10x0", "\"1-10x0\" has a step of 0"},
      {"0-99999999x0", "\"0-99999999x0\" has a step of 0"},
      {"1-10x", "the step of \"1-10x\" is not a whole number from 1 up"},
      {"1-10x-2", "the step of \"1-10x-2\" is not a whole number from 1 up"},
      {"a", "\"a\" is not a frame number from 0 to 99999999"},
      {"1-", "\"\" is not a frame number"},
      {"1,,2", "has an empty part"},
      {"-3", "is not a frame number"},
      {"+3", "\"+3\" is not a frame number"},
      {"100000000", "\"100000000\" is not a frame number from 0 to 99999999"},
      {"1-100000000", "\"100000000\" is not a frame number"},
      {"0-99999999", "names more than 1000000 frames"},
      {"0-999999,1000000-1000001", "names more than 1000000 frames"},
  };
  for (const auto& c : bad) {
    const std::string message = UsageMessage([&] { ParseFrameList(c.text); });
    // Finding the text at position 0 means that the message starts with the option's name, so the
    // user knows which argument to correct.
    EXPECT_EQ(message.rfind("--frames", 0), 0u) << "\"" << c.text << "\" gave: " << message;
    EXPECT_NE(message.find(c.fragment), std::string::npos) << "\"" << c.text << "\" gave: " << message;
  }
  // Exactly one million frames are still accepted; the limit refuses what goes beyond that.
  EXPECT_EQ(ParseFrameList("0-999999").size(), 1000000u);
  // What was typed is quoted with control characters as '?', so the message stays one line.
  EXPECT_NE(UsageMessage([] { ParseFrameList("1,2\r0"); }).find("\"1,2?0\": \"2?0\" is not"), std::string::npos);
}

TEST(FramePattern, ExistingFramesMatchThePaddingAndTheNameAroundIt) {
  ScratchFolder folder;
  for (const char* name : {"shot.0001.exr", "shot.0002.exr", "shot.12345.exr", "shot.001.exr", "shot.00001.exr",
                           "shot.0003.png", "shotX.0004.exr", "shot.00a5.exr"}) {
    WriteTextFile(folder.Path(name), "");
  }
  // A number matches if FramePath would write it that way. With four digits, 12345 fits because it
  // needs five, but 00001 is padded too far and 001 too little. The other names differ in
  // extension, in the text before the number, or hold a letter among the digits.
  EXPECT_EQ(Joined(ExistingFrames(*FindFramePattern(folder.Path("shot.####.exr")))), "1,2,12345");
  // With three digits, 001 now matches, while 0001 and 0002 carry one zero too many; 12345 matches
  // either width.
  EXPECT_EQ(Joined(ExistingFrames(*FindFramePattern(folder.Path("shot.%03d.exr")))), "1,12345");
  // A pattern that no file matches gives an empty list here, not an error; PlanBatch is where that
  // becomes a refusal.
  EXPECT_EQ(Joined(ExistingFrames(*FindFramePattern(folder.Path("none.####.exr")))), "");
}

TEST(FramePattern, ASequenceOnDiskSpansItsGapsInTheStepItsFramesShare) {
  // The step is the largest one that reaches all the existing frames. In {10, 30, 50, 90} the
  // differences are 20, 20 and 40, which share 20; in {1, 3, 4} they are 2 and 1, which share 1,
  // so frame 2 counts as missing.
  const struct {
    std::vector<int> existing;
    const char* frames;
    const char* text;  // of the frames missing on disk
  } cases[] = {
      {{}, "", ""},
      {{7}, "7", ""},
      {{1001, 1002, 1004, 1005, 1008}, "1001,1002,1003,1004,1005,1006,1007,1008", "1003, 1006-1007"},
      {{10, 30, 50, 90}, "10,30,50,70,90", "70"},  // every 20th frame: 70 is the gap, not 11 to 89
      {{1, 3, 4}, "1,2,3,4", "2"},
  };
  for (const auto& c : cases) {
    const std::vector<int> frames = FramesAcrossGaps(c.existing, "shot.####.exr");
    EXPECT_EQ(Joined(frames), c.frames);
    std::vector<int> missing;
    // set_difference needs both ranges in ascending order; the rows list their frames that way,
    // and the expected results are ascending too.
    std::set_difference(frames.begin(), frames.end(), c.existing.begin(), c.existing.end(), std::back_inserter(missing));
    // Neighbouring numbers are joined into a range, so 1003, 1006 and 1007 read as "1003,
    // 1006-1007".
    EXPECT_EQ(FrameNumbersText(missing), c.text);
  }
  // Frames 1 and 2 force a step of 1, so reaching 5000000 would take five million frames from
  // three files.
  EXPECT_NE(UsageMessage([] { FramesAcrossGaps({1, 2, 5000000}, "shot.####.exr"); }).find("span more than 1000000 frames"),
            std::string::npos);
  // Even numbers from 0 to 58 have no neighbours to join, so with a limit of 3 the text shows
  // three of the thirty and an ellipsis.
  std::vector<int> many;
  for (int frame = 0; frame < 60; frame += 2) many.push_back(frame);
  EXPECT_EQ(FrameNumbersText(many, 3), "0, 2, 4, ...");
}

TEST(BatchPlan, PatternsFoldersAndListsBecomeFramesWithInputsAndOutputs) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder.Path("in"));
  std::filesystem::create_directories(folder.Path("out"));
  for (const char* name : {"in/a.1001.png", "in/a.1002.png", "in/a.1003.png", "in/notes.txt"}) {
    WriteTextFile(folder.Path(name), "");
  }
  // Writes a plan as number:background>output, with +foreground when there is one. Folders are
  // stripped, because the scratch folder's path is not fixed in the expected texts.
  const auto describe = [](const std::vector<BatchFrame>& frames) {
    std::string text;
    for (const BatchFrame& f : frames) {
      const auto name = [](const std::string& path) { return std::filesystem::path(path).filename().string(); };
      text += std::to_string(f.number) + ":" + name(f.background) + ">" + name(f.output) +
              (f.foreground.empty() ? "" : "+" + name(f.foreground)) + ";";
    }
    return text;
  };
  // A pattern with --frames (which may name frames not on disk: they fail when read), a pattern alone.
  EXPECT_EQ(describe(PlanBatch({{folder.Path("in/a.####.png")}, "", "", "1002-1004", folder.Path("out/b.%04d.exr")})),
            "1002:a.1002.png>b.1002.exr;1003:a.1003.png>b.1003.exr;1004:a.1004.png>b.1004.exr;");
  // An output folder takes each file name from its background, and the foreground pattern is
  // filled with the same frame number. The foreground files were never created, so planning does
  // not require them to exist.
  EXPECT_EQ(describe(PlanBatch({{folder.Path("in/a.@@@@.png")}, folder.Path("fg.####.exr"), "", "", folder.Path("out/")})),
            "1001:a.1001.png>a.1001.png+fg.1001.exr;1002:a.1002.png>a.1002.png+fg.1002.exr;1003:a.1003.png>a.1003.png+fg.1003.exr;");
  // A folder (pictures only), a wildcard, a list: numbers from the names, else places in the list.
  EXPECT_EQ(describe(PlanBatch({{folder.Path("in")}, "", "", "", folder.Path("out")})),
            "1001:a.1001.png>a.1001.png;1002:a.1002.png>a.1002.png;1003:a.1003.png>a.1003.png;");
  EXPECT_EQ(describe(PlanBatch({{folder.Path("in/*.png")}, "", "", "", folder.Path("out/x.####.png")})),
            "1001:a.1001.png>x.1001.png;1002:a.1002.png>x.1002.png;1003:a.1003.png>x.1003.png;");
  // The name notes.txt has no number, so both files are numbered by place and the 1003 of the
  // first is not used. It also shows that a file listed by name is taken whatever its extension,
  // unlike one found in a folder.
  EXPECT_EQ(describe(PlanBatch({{folder.Path("in/a.1003.png"), folder.Path("in/notes.txt")}, "", "", "",
                                folder.Path("out/y.#.png")})),
            "1:a.1003.png>y.0001.png;2:notes.txt>y.0002.png;");
  // A second number in the names: the last runs of digits repeat, so the places in the list number the frames.
  for (const char* name : {"in/take1_v2.png", "in/take2_v2.png", "in/shot_v2_0007.png", "in/shot_v2_0009.png"}) {
    WriteTextFile(folder.Path(name), "");
  }
  EXPECT_EQ(describe(PlanBatch({{folder.Path("in/take1_v2.png"), folder.Path("in/take2_v2.png")}, "", "", "",
                                folder.Path("out/t.#.png")})),
            "1:take1_v2.png>t.0001.png;2:take2_v2.png>t.0002.png;");
  // Here the last runs of digits are 0007 and 0009, which differ, so they number the frames even
  // though both names also share the 2 of v2.
  EXPECT_EQ(describe(PlanBatch({{folder.Path("in/shot_v2_0007.png"), folder.Path("in/shot_v2_0009.png")}, "", "", "",
                                folder.Path("out/s.#.png")})),
            "7:shot_v2_0007.png>s.0007.png;9:shot_v2_0009.png>s.0009.png;");
  // No backgrounds: the chart for each of --frames.
  EXPECT_EQ(describe(PlanBatch({{}, "", "", "5-6", folder.Path("out/c.#.png")})), "5:>c.0005.png;6:>c.0006.png;");

  // A folder as background, an existing folder as output, or a frame list with an output pattern
  // makes a batch.
  EXPECT_TRUE(IsBatchRequest({{folder.Path("in")}, "", "", "", "o.png"}));
  EXPECT_TRUE(IsBatchRequest({{folder.Path("in/a.1001.png")}, "", "", "", folder.Path("out")}));
  EXPECT_TRUE(IsBatchRequest({{}, "", "", "1-3", "o.####.png"}));
  // One background file to one output file is a single render, as is a request with no background
  // and no frame list.
  EXPECT_FALSE(IsBatchRequest({{folder.Path("in/a.1001.png")}, "", "", "", "o.png"}));
  EXPECT_FALSE(IsBatchRequest({{}, "", "", "", "o.png"}));
}

TEST(BatchPlan, RefusesWhatCannotBeWritten) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder.Path("in"));
  std::filesystem::create_directories(folder.Path("empty"));
  for (const char* name : {"in/a.0001.png", "in/a.0002.png"}) WriteTextFile(folder.Path(name), "");
  // The output folder in/ collides with the inputs because outputs keep their backgrounds' names,
  // and the same background listed twice collides with itself for that reason. With no backgrounds
  // there are no names to take, so an output folder is refused.
  const struct {
    BatchRequest request;
    const char* message;
  } cases[] = {
      {{{folder.Path("in")}, "", "", "", folder.Path("one.png")}, "is one file for 2 frames"},
      {{{folder.Path("in")}, "", "", "", folder.Path("in/")}, "is both an input and an output"},
      {{{folder.Path("in")}, "", "", "1-3", folder.Path("o.#.png")}, "--frames names 3 frames for 2 background files"},
      {{{folder.Path("in/a.0001.png"), folder.Path("in/a.0001.png")}, "", "", "", folder.Path("out/")},
       "would both write"},
      {{{folder.Path("in/b.####.png")}, "", "", "", folder.Path("o.#.png")}, "no file matches the frame pattern"},
      {{{folder.Path("in/*.jpg")}, "", "", "", folder.Path("o.#.png")}, "no file matches"},
      {{{folder.Path("empty")}, "", "", "", folder.Path("o.#.png")}, "holds no pictures"},
      {{{}, "", "", "1-2", folder.Path("out/")}, "an output folder takes its file names from the backgrounds"},
      {{{folder.Path("in/a.####.png"), folder.Path("in/a.0001.png")}, "", "", "", folder.Path("o.#.png")},
       "comes with other backgrounds"},
  };
  for (const auto& c : cases) {
    const std::string message = UsageMessage([&] { PlanBatch(c.request); });
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}
