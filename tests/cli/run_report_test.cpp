// What scripts and render farms read: --json documents (checked by Python's own JSON reader) and one plain status
// line a frame when stderr is no terminal.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/cli/tool_process.h"

namespace {

// Python's json module reads the document and prints `expression` of it (`d`); "(not JSON)" when it cannot.
std::string FromJson(const std::string& document, const std::string& expression) {
  // Each call has its own scratch folder and Python process, so calls share nothing.
  ScratchFolder folder;
  WriteTextFile(folder.Path("doc.json"), document);
  // The expression is pasted between the brackets of print(), so "a, b" prints both values with a
  // space between them. Lists and strings inside them appear in Python's notation, such as [1, 2,
  // 4] or 'x', and booleans as True.
  WriteTextFile(folder.Path("read.py"), "import json, sys\nd = json.load(open(sys.argv[1]))\nprint(" + expression + ")\n");
  const std::string command = "/usr/bin/python3 " + folder.Path("read.py") + " " + folder.Path("doc.json") + " > " +
                              folder.Path("out") + " 2>&1";
  // A non-zero status also comes from an expression that fails, such as a missing key. Python's
  // traceback is in the same output file because of 2>&1, so it lands in the failed comparison's
  // text.
  if (std::system(command.c_str()) != 0) return "(not JSON) " + ReadTextFile(folder.Path("out"));
  // print ends its output with a newline; it is stripped so that expected values can be written
  // without one.
  std::string out = ReadTextFile(folder.Path("out"));
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Writes in/f.1.png up to in/f.<count>.png, without zero padding. The ASSERT leaves this helper
// only; the calling test runs on.
void WriteChartFrames(const ScratchFolder& folder, int count) {
  std::filesystem::create_directories(folder.Path("in"));
  for (int frame = 1; frame <= count; ++frame) {
    const ToolRun run = RunTool({"render", "--quiet", "--size", "8x4", "-o", folder.Path("in/f." + std::to_string(frame) + ".png")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
  }
}

}  // namespace

TEST(RunReport, ABatchReportsEveryFrameAndLogsALineAFrame) {
  ScratchFolder folder;
  WriteChartFrames(folder, 4);
  // Frame 3 keeps its name but can no longer be read as an image, so one frame fails while 1, 2
  // and 4 are good.
  WriteTextFile(folder.Path("in/f.3.png"), "not a picture");
  std::filesystem::create_directories(folder.Path("out"));
  // A file already stands where frame 3's output would go. The failed frame must name it as
  // `staleOutput`, so that nobody takes it for a result of this run.
  WriteTextFile(folder.Path("out/g.3.png"), "an earlier run's frame");
  // The @ stands for the frame number, both in the input and in the output: frame 3 reads
  // in/f.3.png and would write out/g.3.png.
  const ToolRun run = RunTool({"render", "--background", folder.Path("in/f.@.png"), "--frames", "1-4", "--keep-going",
                               "--json", "-o", folder.Path("out/g.@.png")});
  // With --keep-going the other frames are still rendered, yet the run ends with the failed
  // frame's status 4, the same number the JSON gives for the run and for frame 3.
  EXPECT_EQ(run.exitStatus, 4) << run.err;
  const struct {
    const char* expression;
    std::string expected;
  } fields[] = {
      {"d['command'], d['status']", "render 4"},
      {"d['frames']['planned'], d['frames']['done'], d['frames']['failed']", "4 3 1"},
      {"[f['frame'] for f in d['frames']['list'] if f['done']]", "[1, 2, 4]"},
      {"len(d['outputs'])", "3"},
      {"[(f['frame'], f['status'], f['staleOutput']) for f in d['frames']['list'] if not f['done']]",
       "[(3, 4, '" + folder.Path("out/g.3.png") + "')]"},
      {"[f['reason'].startswith('cannot read background image') for f in d['frames']['list'] if not f['done']]",
       "[True]"},
      {"d['inputs']", "[{'role': 'background', 'path': '" + folder.Path("in/f.@.png") + "'}]"},
      {"d['threads'] >= 1, d['seconds'] > 0", "True True"},
  };
  // stdout must hold the JSON document and nothing else, or Python's reader would refuse it.
  for (const auto& field : fields) EXPECT_EQ(FromJson(run.out, field.expression), field.expected) << run.out;

  // stderr is a file here: a plain line for each frame done, the skipped frame's error, no progress bar.
  for (int frame : {1, 2, 4}) {
    EXPECT_NE(run.err.find("huewright: frame " + std::to_string(frame) + " done ("), std::string::npos) << run.err;
  }
  EXPECT_NE(run.err.find("huewright: error: frame 3: "), std::string::npos) << run.err;
  // An escape character would start a terminal colour or cursor code, and a carriage return would
  // redraw a line; neither belongs in a log file.
  EXPECT_EQ(run.err.find('\033'), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\r'), std::string::npos) << run.err;

  // A batch that stops at the broken frame still ends its JSON with what was done and why it stopped.
  const ToolRun stopped = RunTool({"render", "--quiet", "--background", folder.Path("in/f.@.png"), "--frames", "1-4",
                                   "--json", "-o", folder.Path("stop/g.@.png")});
  EXPECT_EQ(stopped.exitStatus, 4);
  // Without --keep-going frame 4 is not reached: status 4, frames 1 and 2 done, frame 3 failed.
  // Done and failed add up to 3 here, not to the 4 frames asked for.
  EXPECT_EQ(FromJson(stopped.out, "d['status'], d['frames']['done'], d['frames']['failed']"), "4 2 1") << stopped.out;
  EXPECT_EQ(FromJson(stopped.out, "d['error'].startswith('frame 3: ')"), "True") << stopped.out;
  // rfind with position 0 is a "starts with" test. Under --quiet the error has to be the first
  // thing on stderr.
  EXPECT_EQ(stopped.err.rfind("huewright: error: frame 3: ", 0), 0u) << stopped.err;
}

TEST(RunReport, ParamsInfoAndLutPrintJsonDocuments) {
  ScratchFolder folder;
  const ToolRun params = RunTool({"params", "--json", "--set", "inputGamma=0.8", "--set", "globalOperation=Multiply"});
  ASSERT_EQ(params.exitStatus, 0) << params.err;
  // A Python dictionary from parameter name to its entry, pasted into the expressions below so
  // that they don't depend on the order of the list.
  const std::string byName = "{p['name']: p for p in d['parameters']}";
  EXPECT_EQ(FromJson(params.out, "len(d['parameters'])"), "50");
  // The number must read 0.8 in the document; a float widened to double would show as
  // 0.800000011920929.
  EXPECT_EQ(FromJson(params.out, byName + "['inputGamma']['value'], " + byName + "['inputGamma']['default'], " +
                                     byName + "['inputGamma']['range']"),
            "0.8 1 [0.01, 32]");
  // The operation was set by name but is stored as its place in the list: value 3, and item 3
  // counted from 0 is Multiply.
  EXPECT_EQ(FromJson(params.out, byName + "['globalOperation']['value'], " + byName +
                                     "['globalOperation']['items'][3], " + byName + "['globalOperation']['type']"),
            "3 Multiply list");

  const ToolRun info = RunTool({"info", "--json"});
  ASSERT_EQ(info.exitStatus, 0) << info.err;
  EXPECT_EQ(FromJson(info.out, "d['className'], d['texmap'], d['classes']"), "Huewright True 1");

  // The lut report has the common `command` and `outputs` fields, and its own `figures`, where
  // --size 3 comes back as 3 points a side.
  const ToolRun lut = RunTool({"lut", "--size", "3", "--json", "-o", folder.Path("grade.cube")});
  ASSERT_EQ(lut.exitStatus, 0) << lut.err;
  EXPECT_EQ(FromJson(lut.out, "d['command'], d['outputs'], d['figures']['pointsASide']"),
            "lut ['" + folder.Path("grade.cube") + "'] 3");

  const ToolRun picture = RunTool({"render", "--json", "--size", "6x3", "-o", folder.Path("one.png")});
  ASSERT_EQ(picture.exitStatus, 0) << picture.err;
  // A single picture is reported as a batch of one frame, so a script can read `frames` the same
  // way in both cases.
  EXPECT_EQ(FromJson(picture.out, "d['status'], d['frames']['done'], d['outputs']"),
            "0 1 ['" + folder.Path("one.png") + "']");
  // Given a file, info describes that picture instead of the module. The size and the software
  // name must come back from the PNG written just above.
  const ToolRun described = RunTool({"info", "--json", folder.Path("one.png")});
  EXPECT_EQ(FromJson(described.out, "d['format'], d['width'], d['height'], d['software'].startswith('huewright')"),
            "png 6 3 True")
      << described.out << described.err;
}
