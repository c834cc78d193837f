// host_rc, the resource compiler: a fixture script and the Huewright script are compiled at build time into
// shared libraries (tests/sdk/test_module) that these tests open; malformed scripts go through host_rc itself.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "sdk/resource_section.h"
#include "sdk/windows_stand_in.h"

namespace {

namespace fs = std::filesystem;

// host_rc and the test libraries are built into the same folder as this test program.
fs::path BinaryDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// A file that cannot be opened gives an empty string and no error, so a test notices it by the
// text it then fails to find.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces an existing file. The stream closes on return, so the text is complete before host_rc
// is started on it.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A library holding a compiled resource section, opened for one test.
class CompiledSection {
 public:
  // Does not throw or assert. On failure section() stays null and error() says why, and the
  // fixture's SetUp turns that into a test failure.
  explicit CompiledSection(const std::string& library) {
    const fs::path path = BinaryDir() / library;
    // The libraries export the same function name, and RTLD_LOCAL keeps their symbols out of the
    // global scope. RTLD_NOW makes an unresolved symbol fail here, where dlerror can report it,
    // and not at a later call.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
      error_ = dlerror();
      return;
    }
    auto get = reinterpret_cast<HostStandInResourcesFn>(dlsym(handle_, "HostStandInResources"));
    if (get == nullptr) {
      error_ = library + " does not export HostStandInResources";
      return;
    }
    section_ = get();
  }
  ~CompiledSection() {
    // The handle is null when dlopen failed, and then there is nothing to close.
    if (handle_ != nullptr) dlclose(handle_);
  }
  // Null after a failed open. The pointer is good only while this object lives, since the
  // destructor closes the library it came from.
  const ResourceSection* section() const { return section_; }
  const std::string& error() const { return error_; }

 private:
  void* handle_ = nullptr;
  const ResourceSection* section_ = nullptr;
  std::string error_;
};

using ItemTuple = std::tuple<std::string, int, std::string, unsigned long, int, int, int, int>;

// The class and text pointers become std::string here, so items are compared by content and not by
// address.
ItemTuple AsTuple(const DialogItemResource& item) {
  return {item.windowClass, item.id, item.text, item.style, item.x, item.y, item.cx, item.cy};
}

std::string Describe(const ItemTuple& item) {
  std::ostringstream text;
  // The style is printed in hex because it is a set of flags. The stream would stay in hex, hence
  // the switch back to decimal before the position and size.
  text << std::get<0>(item) << " " << std::get<1>(item) << " \"" << std::get<2>(item) << "\" style 0x" << std::hex
       << std::get<3>(item) << std::dec << " at " << std::get<4>(item) << "," << std::get<5>(item) << " "
       << std::get<6>(item) << "x" << std::get<7>(item);
  return text.str();
}

constexpr unsigned long kChild = WS_CHILD | WS_VISIBLE;

// --- The fixture script -------------------------------------------------------------------------------------

class FixtureScript : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so the tests may dereference
  // section() without a check of their own.
  void SetUp() override { ASSERT_NE(compiled.section(), nullptr) << compiled.error(); }
  // The fixture object is made anew for each test, so the library is opened and closed once per
  // test.
  CompiledSection compiled{"librc_fixture_resources.so"};
};

TEST_F(FixtureScript, StringTableIsDecodedAndOrderedById) {
  const ResourceSection& s = *compiled.section();
  // Listed by rising ID, which the section must follow even where the script's own order differs.
  // Whole lists are compared, so an extra or missing string fails as well as a wrong one.
  const std::vector<std::pair<unsigned, std::string>> expected = {
      {1, "one"},  // #define'd ID
      {5, "Hello, world"},  // ID from the included header
      {6, "Quote \" and backslash \\ and tab\t."},
      {7, "caf\xe9 AA line\nbreak"},
      {16, "sixteen"},  // hex with a suffix
      {65535, "last"},  // second table, lower-case BEGIN/END
  };
  std::vector<std::pair<unsigned, std::string>> actual;
  for (int i = 0; i < s.stringCount; ++i) actual.emplace_back(s.strings[i].id, s.strings[i].text);
  EXPECT_EQ(actual, expected);

  // The same strings through a module instance, as a plug-in loads them.
  HINSTANCE instance = RegisterResourceModule(&s, "fixture");
  char buffer[64];
  // The result is the length without the terminator: "caf\xe9" is 4 characters, " AA " 4, "line"
  // 4, the line break 1 and "break" 5, which makes 18. The accented letter counts as one byte.
  EXPECT_EQ(LoadStringA(instance, 7, buffer, sizeof buffer), 18);
  EXPECT_STREQ(buffer, "caf\xe9 AA line\nbreak");
  // ID 2 is not in the table, and a missing string is reported as length 0.
  EXPECT_EQ(LoadStringA(instance, 2, buffer, sizeof buffer), 0);
  // The registered module refers to the section, so it is removed before the fixture closes the
  // library. The checks above do not stop the test, so this line is reached after a failed one
  // too.
  UnregisterResourceModule(instance);
}

TEST_F(FixtureScript, DialogHeadersTakeStyleFontAndCaption) {
  const ResourceSection& s = *compiled.section();
  ASSERT_EQ(s.dialogCount, 3);
  const DialogResource* popup = FindDialogInSection(&s, 100);
  ASSERT_NE(popup, nullptr);
  // No STYLE: the popup default, plus what FONT and CAPTION imply.
  EXPECT_EQ(popup->style, WS_POPUP | WS_BORDER | WS_SYSMENU | WS_CAPTION | DS_SETFONT);
  EXPECT_EQ(std::make_tuple(popup->x, popup->y, popup->cx, popup->cy), std::make_tuple(10, 20, 150, 90));
  EXPECT_STREQ(popup->fontName, "Tahoma");
  EXPECT_EQ(popup->pointSize, 9);
  EXPECT_STREQ(popup->caption, "Fixture Dialog");

  const DialogResource* child = FindDialogInSection(&s, 101);
  ASSERT_NE(child, nullptr);
  // This dialog has WS_CHILD and none of the popup bits, so the popup style is a fallback for a
  // script that states none and not a base that is added to.
  EXPECT_EQ(child->style, DS_SETFONT | WS_CHILD | WS_VISIBLE);
  EXPECT_STREQ(child->fontName, "MS Sans Serif");
  EXPECT_EQ(child->pointSize, 8);
  // A missing caption is an empty string and not null; EXPECT_STREQ tells the two apart.
  EXPECT_STREQ(child->caption, "");

  const DialogResource* empty = FindDialogInSection(&s, 102);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->style, WS_POPUP);
  EXPECT_EQ(empty->itemCount, 0);
  // An empty dialog has a null item array, so code that walks the items must go by itemCount. Its
  // font name is likewise empty rather than null, and DS_SETFONT is not set.
  EXPECT_EQ(empty->items, nullptr);
  EXPECT_STREQ(empty->fontName, "");
  EXPECT_EQ(empty->pointSize, 0);
}

TEST_F(FixtureScript, ItemStatementsGiveClassTextAndDefaultStyles) {
  // Kept in template order, since the loop below compares item by item at the same index. Item 202
  // has the x position -4, so coordinates must keep their sign.
  const std::vector<ItemTuple> expected100 = {
      {"Static", -1, "Left", kChild | SS_LEFT | WS_GROUP, 1, 2, 30, 8},
      {"Static", 201, "Right", kChild | SS_RIGHT, 2, 3, 31, 9},  // NOT WS_GROUP clears a default
      {"Static", 202, "Centre", kChild | SS_CENTER | WS_GROUP | SS_NOTIFY, -4, 5, 32, 10},
      {"Button", 203, "Frame", kChild | BS_GROUPBOX, 0, 0, 150, 90},
      {"Button", 204, "Push", kChild | BS_PUSHBUTTON | WS_TABSTOP, 5, 60, 40, 14},
      {"Button", 205, "Check", kChild | BS_CHECKBOX | WS_TABSTOP | BS_LEFTTEXT, 5, 75, 40, 10},
      {"Button", 206, "Auto", kChild | BS_AUTOCHECKBOX, 50, 75, 40, 10},
      {"Edit", 302, "", kChild | ES_LEFT | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 50, 20, 60, 12},
      {"ComboBox", 303, "", kChild | CBS_SIMPLE | WS_TABSTOP, 50, 35, 60, 50},
      {"ComboBox", 304, "", kChild | CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 50, 48, 60, 50},
  };
  // ID 303 occurs in both dialogs with different classes, so item IDs need to differ only within a
  // dialog. The style of the last item comes to 0xD0000001 with its top bit set; were it widened
  // as a signed number, it would no longer match.
  const std::vector<ItemTuple> expected101 = {
      {"CustButton", 400, "Custom1", kChild | WS_TABSTOP | WS_GROUP, 1, 1, 70, 12},
      {"Button", 401, "", WS_CHILD | BS_AUTOCHECKBOX, 1, 15, 8, 8},  // NOT WS_VISIBLE on a CONTROL
      {"SpinnerControl", 402, "", kChild, 10, 15, 7, 10},
      {"ColorSwatch", 303, "", kChild | 0x80000001ul, 20, 15, 10, 10},  // expressions in ID, style and size
  };
  const std::pair<int, const std::vector<ItemTuple>*> dialogs[] = {{100, &expected100}, {101, &expected101}};
  for (const auto& [id, expected] : dialogs) {
    const DialogResource* dialog = FindDialogInSection(compiled.section(), id);
    ASSERT_NE(dialog, nullptr);
    // The loop indexes the expected list by the dialog's item count, so the sizes must agree
    // first. A mismatch ends the whole test, including dialogs not yet checked.
    ASSERT_EQ(dialog->itemCount, static_cast<int>(expected->size())) << "dialog " << id;
    for (int i = 0; i < dialog->itemCount; ++i) {
      // The items are compared as text so that a failure prints a readable item with its style in
      // hex.
      EXPECT_EQ(Describe(AsTuple(dialog->items[i])), Describe((*expected)[static_cast<std::size_t>(i)]))
          << "dialog " << id << " item " << i;
    }
  }
}

// --- host_rc on scripts written by the test ------------------------------------------------------------------

class HostRcRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process ID and the test's name go into the folder name, so tests that run at the same
    // time in separate processes do not share files.
    dir = fs::temp_directory_path() / ("host_rc_test_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process IDs come round again, so a folder left by an earlier run that broke off is emptied
    // first.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs host_rc with `arguments`; returns its exit status and fills `errors` with its standard error.
  int Run(const std::string& arguments, std::string& errors) {
    // Each run overwrites this file, so `errors` holds the output of the latest run alone.
    const fs::path errorFile = dir / "stderr.txt";
    // The quotes carry paths with spaces through the shell. Callers have to quote the paths inside
    // `arguments` in the same way.
    const std::string command = "'" + (BinaryDir() / "host_rc").string() + "' " + arguments + " 2> '" +
                                errorFile.string() + "'";
    const int status = std::system(command.c_str());
    errors = ReadFile(errorFile);
    // std::system returns a wait status and not the exit code: exit code 1 arrives as 256 on Linux
    // and is unpacked here. A shell that did not exit normally gives -1, which no test expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir;
};

TEST_F(HostRcRun, MalformedScriptsStopWithFileAndLine) {
  struct Case {
    const char* script;
    const char* header;  // written as bad.h beside the script when set
    const char* where;   // file:line the message must name
    const char* message;
  };
  const Case cases[] = {
      {"STRINGTABLE\nBEGIN\n  1 \"a\"\n  1 \"b\"\nEND\n", nullptr, "bad.rc:4", "string 1 defined twice"},
      {"STRINGTABLE\nBEGIN\n  1 \"open\nEND\n", nullptr, "bad.rc:3", "unterminated string"},
      {"STRINGTABLE\nBEGIN\n  1 \"a\"\n", nullptr, "bad.rc:4", "STRINGTABLE without END"},
      {"STRINGTABLE\nBEGIN\n  1 \"a\" @\nEND\n", nullptr, "bad.rc:3", "unexpected character '@'"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"x\", 1, 0, 0, 5, 5, WS_TABSTOPP\nEND\n", nullptr, "bad.rc:3",
       "unknown name 'WS_TABSTOPP'"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  CONTROL \"\", 5 \"Button\", 0, 0, 0, 5, 5\nEND\n", nullptr, "bad.rc:3",
       "expected ',' after the control ID"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  LISTBOX 5, 0, 0, 5, 5\nEND\n", nullptr, "bad.rc:3",
       "unknown dialog statement 'LISTBOX'"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  EDITTEXT 5, 0, 0, 5, 5, WS_BORDER, 0x200\nEND\n", nullptr, "bad.rc:3",
       "extended control styles are not supported"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  CONTROL \"\", 5, \"Button\", 0, 0, 0, 5, 5\n", nullptr, "bad.rc:4",
       "dialog 1 without END"},
      {"1 DIALOG 0, 0, 10, 70000\nBEGIN\nEND\n", nullptr, "bad.rc:1", "dialog height 70000 is out of range"},
      {"\n1 MENU\nBEGIN\nEND\n", nullptr, "bad.rc:2", "unsupported resource type 'MENU'"},
      {"#include \"missing.h\"\n", nullptr, "bad.rc:1", "cannot open include file"},
      {"#ifdef X\nSTRINGTABLE { 1 \"a\" }\n", nullptr, "bad.rc:1", "#if or #ifdef without #endif"},
      {"#include \"bad.h\"\n", "#define A 1\n\n#define A 2\n", "bad.h:3", "'A' redefined with a different value"},
      {"STRINGTABLE { FIRST \"a\" }\n", nullptr, "bad.rc:1", "unknown name 'FIRST'"},
      // Control characters of the script are shown, not printed, so the message stays one line.
      {"STRINGTABLE { 1 \"a\\\nb\" }\n", nullptr, "bad.rc:1", "unknown escape '\\\\x0a'"},
      {"#\r#\r#x\n", nullptr, "bad.rc:1", "malformed directive '##\\x0d#x'"},
      // 320 parentheses through macros: refused before the parser's recursion runs out of stack.
      {"#define P ((((((((((((((((((((((((((((((((((((((((\n#define Q P P P P P P P P\nSTRINGTABLE { Q }\n", nullptr,
       "bad.rc:3", "expression nested too deeply"},
  };
  for (const Case& c : cases) {
    WriteFile(dir / "bad.rc", c.script);
    // Only the redefinition case has a header. Its message must name bad.h and not the script that
    // includes it.
    if (c.header != nullptr) WriteFile(dir / "bad.h", c.header);
    const fs::path output = dir / "out.cpp";
    std::string errors;
    const int status = Run("'" + (dir / "bad.rc").string() + "' -o '" + output.string() + "'", errors);
    // Status 1 stands for a script that cannot be compiled; wrong arguments give 2, as the usage
    // test shows.
    EXPECT_EQ(status, 1) << c.script;
    // For the first case this is "bad.rc:4: string 1 defined twice". It is searched for inside the
    // message because the folder's path comes before the file name.
    const std::string expected = std::string(c.where) + ": " + c.message;
    EXPECT_NE(errors.find(expected), std::string::npos) << "expected \"" << expected << "\" in: " << errors;
    // An rfind that may only match at position 0 is a test for a prefix.
    EXPECT_EQ(errors.rfind("host_rc: error: ", 0), 0u) << errors;
    // Exactly one line break means the message ends its line and nothing from the script has split
    // it.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << "one line expected: " << errors;
    EXPECT_FALSE(fs::exists(output)) << "no output may be left after an error: " << c.script;
    // Without this a later case could pick up the header of an earlier one. Removing a file that
    // does not exist is no error.
    fs::remove(dir / "bad.h");
  }
}

TEST_F(HostRcRun, ASystemHeaderTheSystemCannotEvenLookUpIsSkippedLikeAMissingOne) {
  // The name has 302 characters, more than the 255 that common Linux file systems allow, so the
  // lookup fails with another error than "not found". An include in angle brackets is passed over
  // all the same, while a missing one in quotes is an error, as the missing.h case above shows.
  WriteFile(dir / "long.rc", "#include <" + std::string(300, 'x') + ".h>\nSTRINGTABLE { 1 \"one\" }\n");
  std::string errors;
  EXPECT_EQ(Run("'" + (dir / "long.rc").string() + "' -o '" + (dir / "long.cpp").string() + "'", errors), 0) << errors;
}

TEST_F(HostRcRun, WritesTheSourceAndADepfileNamingEveryInput) {
  WriteFile(dir / "ids.h", "#define IDS_ONE 1\n");
  WriteFile(dir / "ok.rc", "#include \"ids.h\"\nSTRINGTABLE { IDS_ONE \"one\" }\n");
  std::string errors;
  const fs::path output = dir / "ok.cpp";
  // Fatal on failure, because the checks below read the files this run writes.
  ASSERT_EQ(Run("'" + (dir / "ok.rc").string() + "' -o '" + output.string() + "' --depfile '" +
                    (dir / "ok.d").string() + "'",
                errors),
            0)
      << errors;
  // A run that succeeds prints nothing to standard error.
  EXPECT_EQ(errors, "");
  const std::string source = ReadFile(output);
  // The name IDS_ONE from the header has been resolved to 1 and is written as an unsigned literal.
  EXPECT_NE(source.find("{1u, \"one\"}"), std::string::npos) << source;
  // This is the function that CompiledSection looks up by name once the source is built into a
  // library.
  EXPECT_NE(source.find("HostStandInResources()"), std::string::npos) << source;
  const std::string depfile = ReadFile(dir / "ok.d");
  // The depfile has the form of a make rule: the output, a colon, then the inputs. The script and
  // its header must both be among them, or a build would miss a change to either.
  EXPECT_EQ(depfile.rfind(output.string() + ":", 0), 0u) << depfile;
  EXPECT_NE(depfile.find((dir / "ok.rc").string()), std::string::npos) << depfile;
  EXPECT_NE(depfile.find((dir / "ids.h").string()), std::string::npos) << depfile;
}

TEST_F(HostRcRun, UsageAndMissingScript) {
  std::string errors;
  EXPECT_EQ(Run("", errors), 2);
  EXPECT_NE(errors.find("no resource script given"), std::string::npos) << errors;
  // The script x.rc does not exist either, yet the complaint is about the output file: the
  // arguments are checked before the script is opened.
  EXPECT_EQ(Run("'" + (dir / "x.rc").string() + "'", errors), 2);
  EXPECT_NE(errors.find("no output file given"), std::string::npos) << errors;
  // With complete arguments a script that cannot be opened counts as a script error, so the status
  // is 1 and not 2.
  EXPECT_EQ(Run("'" + (dir / "none.rc").string() + "' -o '" + (dir / "none.cpp").string() + "'", errors), 1);
  EXPECT_NE(errors.find("cannot open resource script"), std::string::npos) << errors;
}

// --- The Huewright module's script ---------------------------------------------------------------------------

class HuewrightScript : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(compiled.section(), nullptr) << compiled.error();
    // The dialog also contains an item with the ID 1041; dialogs and items are numbered
    // separately.
    dialog = FindDialogInSection(compiled.section(), 1041);
    ASSERT_NE(dialog, nullptr);
  }
  CompiledSection compiled{"libhuewright_resources_probe.so"};
  // Points into the opened library, so it is good for the length of one test. SetUp has made sure
  // that it is not null.
  const DialogResource* dialog = nullptr;
};

TEST_F(HuewrightScript, StringTableHoldsEveryTextExactly) {
  const std::vector<std::pair<unsigned, std::string>> expected = {
      {1, "Huewright colour-correction texture map"},
      {2, "QorTexMaps"}, {3, "Huewright"}, {4, "Huewright Parameters 0.81b"}, {6, "Output"},
      {8, "SubID2"}, {9, "SubID3"}, {10, "SubID4"}, {11, "SubID5"},
      {12, "Color 1"}, {13, "Color 2"}, {14, "Map 1"}, {15, "Map 2"}, {16, "Map 1 Enable"}, {17, "Map 2 Enable"},
      {18, "Do Nothing (Pass Through BG)"},
      {19, "Master Tint"}, {20, "TintLowClr"}, {21, "TintMidtonesClr"}, {22, "TintHighlightClr"},
      {23, "Alpha"}, {24, "Blue"}, {25, "Green"}, {26, "Red"},
      {27, "Color 3"}, {28, "Map 3"}, {29, "Map 3 Enable"},
      {30, "Black (0)"}, {31, "White (1.0)"}, {32, "Mid Grey (0.5)"},
      {33, "SubID6"},
      {34, "Copy (Replace)"}, {35, "Add"}, {36, "Multiply"}, {37, "Subtract"}, {38, "Invert + Copy"},
      {39, "BlendValue"}, {40, "Divide"},
      {41, "Luminance (from HLS)"}, {42, "Value (from HSV)"}, {43, "Saturation"},
      {44, "FG"}, {45, "FG (B)"}, {46, "Hue"}, {47, "Screen"}, {48, "HLS Working Mode"}, {49, "HSV Working Mode"},
      {50, "Revert Working Mode"},
      {52, "SubID7"}, {53, "SubID8"}, {54, "SubID9"}, {55, "SubID10"}, {56, "BG"},
      {57, "HueOffset"}, {58, "SaturationMultiplier"}, {59, "TintMasterValue"}, {60, "TintMasterStrength"},
      {61, "TintLowValue"}, {62, "TintLowStrength"}, {63, "TintMidtonesValue"}, {64, "TintMidtonesStrength"},
      {65, "TintHighlightValue"}, {66, "TintHighlightStrength"},
      {69, "TintLowHue"}, {70, "TintLowSaturation"}, {71, "TintMidtonesHue"}, {72, "TintMidtonesSaturation"},
      {73, "TintHighlightHue"}, {74, "TintHighlightSaturation"},
      {75, "InputLow"}, {76, "InputMid"}, {77, "InputHigh"}, {78, "OutputLow"}, {79, "OutputHigh"},
      {80, "ShadowRangeExponent"}, {81, "HighlightRangeExponent"}, {82, "ShadowRangeBaseline"},
      {83, "HighlightRangeBaseline"},
  };
  // Guards the table itself against a lost or doubled row. The IDs run from 1 to 83 without 5, 7,
  // 51, 67 and 68, which leaves 78.
  ASSERT_EQ(expected.size(), 78u);
  HINSTANCE instance = RegisterResourceModule(compiled.section(), "huewright");
  // Larger than the longest text, so no string is cut off. A truncated one would show as a wrong
  // length below.
  char buffer[256];
  for (const auto& [id, text] : expected) {
    EXPECT_EQ(LoadStringA(instance, id, buffer, sizeof buffer), static_cast<int>(text.size())) << "string " << id;
    EXPECT_EQ(std::string(buffer), text) << "string " << id;
  }
  // The loop proves that the expected strings are there, and the count proves that there are no
  // others.
  EXPECT_EQ(compiled.section()->stringCount, 78) << "strings beyond the expected ones";
  UnregisterResourceModule(instance);
}

TEST_F(HuewrightScript, RolloutTemplateHeader) {
  EXPECT_EQ(dialog->style, WS_CHILD | WS_VISIBLE | DS_SETFONT);
  EXPECT_EQ(std::make_tuple(dialog->x, dialog->y, dialog->cx, dialog->cy), std::make_tuple(0, 0, 217, 346));
  EXPECT_STREQ(dialog->fontName, "MS Sans Serif");
  EXPECT_EQ(dialog->pointSize, 8);
  EXPECT_STREQ(dialog->caption, "");
  // The tests below go through the items up to this count; the table of classes and geometry has
  // to come to the same number.
  EXPECT_EQ(dialog->itemCount, 106);
  EXPECT_EQ(compiled.section()->dialogCount, 1);
}

// Every item's class, ID, text and geometry; styles follow from the class (checked below), so this table leaves
// them out. Labels and frames have no ID of their own (-1).
TEST_F(HuewrightScript, EveryItemHasItsClassTextAndGeometry) {
  using Item = std::tuple<std::string, int, std::string, int, int, int, int>;
  std::vector<Item> expected = {
      // Inputs
      {"Static", -1, "Background", 12, 11, 40, 8}, {"Static", -1, "Foreground", 12, 27, 37, 8},
      {"Static", -1, "Foreground B", 7, 45, 44, 8},
      {"ColorSwatch", 1040, "", 57, 7, 40, 14}, {"ColorSwatch", 1041, "", 57, 24, 40, 14},
      {"ColorSwatch", 1044, "", 57, 42, 40, 14},
      {"CustButton", 1042, "Custom1", 100, 8, 102, 12}, {"CustButton", 1043, "Custom1", 100, 25, 102, 12},
      {"CustButton", 1045, "Custom1", 100, 43, 102, 12},
      {"Button", 1640, "", 205, 9, 8, 8}, {"Button", 1641, "", 205, 27, 8, 8}, {"Button", 1642, "", 206, 45, 8, 8},
      // Operations
      {"Static", -1, "Operation:", 11, 67, 34, 8}, {"Static", -1, "To Red:", 4, 86, 36, 8},
      {"Static", -1, "To Green:", 7, 102, 33, 8}, {"Static", -1, "To Blue:", 12, 117, 28, 8},
      {"Static", -1, "To Alpha:", 8, 133, 32, 8},
      {"ComboBox", 1004, "", 55, 66, 102, 83}, {"ComboBox", 1000, "", 55, 86, 102, 83},
      {"ComboBox", 1001, "", 55, 101, 102, 83}, {"ComboBox", 1002, "", 55, 116, 102, 83},
      {"ComboBox", 1003, "", 55, 131, 102, 83},
      {"ComboBox", 1005, "", 159, 86, 54, 83}, {"ComboBox", 1009, "", 159, 101, 54, 83},
      {"ComboBox", 1010, "", 159, 116, 54, 83}, {"ComboBox", 1011, "", 159, 131, 54, 83},
      {"Button", 1008, "Post Color Space Operation: Revert Color Space", 41, 148, 170, 11},
      // Tint grid
      {"Button", -1, "Tinting", 5, 160, 131, 89}, {"Button", -1, "Hue/Saturation", 135, 160, 75, 89},
      {"Static", -1, "Tint:", 74, 169, 15, 10}, {"Static", -1, "Strength:", 103, 169, 30, 10},
      {"Static", -1, "Hue:", 146, 169, 15, 10}, {"Static", -1, "Saturation:", 173, 169, 34, 10},
      {"Static", -1, "Master:", 10, 181, 29, 11}, {"Static", -1, "Shadows:", 7, 199, 33, 11},
      {"Static", -1, "Midtones:", 8, 216, 32, 11}, {"Static", -1, "Highlights:", 7, 232, 33, 11},
      {"ColorSwatch", 1046, "", 42, 179, 22, 14}, {"ColorSwatch", 1047, "", 42, 196, 22, 14},
      {"ColorSwatch", 1048, "", 42, 213, 22, 14}, {"ColorSwatch", 1049, "", 42, 230, 22, 14},
      // Levels
      {"Button", -1, "Input Levels:", 5, 251, 131, 33}, {"Button", -1, "Output Levels:", 135, 251, 75, 33},
      {"Static", -1, "Low:", 13, 260, 19, 9}, {"Static", -1, "Gamma:", 53, 260, 27, 9},
      {"Static", -1, "High:", 99, 260, 19, 9}, {"Static", -1, "Low:", 142, 259, 19, 9},
      {"Static", -1, "High:", 177, 259, 19, 9},
      // Range controls
      {"Button", -1, "Tint Range Controls:", 5, 286, 205, 41},
      {"Static", -1, "Shadows Exponent:", 5, 300, 67, 11}, {"Static", -1, "Highlight Exponent:", 107, 300, 67, 11},
      {"Static", -1, "Shadows Baseline:", 6, 312, 67, 11}, {"Static", -1, "Highlight Baseline:", 108, 312, 67, 11},
      // Blend
      {"Static", -1, "Global Blend Value:", 93, 331, 66, 10},
      {"CustEdit", 1006, "", 165, 330, 35, 10}, {"SpinnerControl", 1007, "", 201, 330, 7, 10},
  };
  // The numeric fields of the tint grid, levels and range controls: edit ID, spinner ID, edit x, spinner x, y.
  const int fields[][5] = {
      {1016, 1017, 66, 89, 181},   {1020, 1021, 66, 89, 199},   {1024, 1025, 66, 89, 216},
      {1028, 1029, 66, 89, 232},   {1018, 1019, 101, 124, 181}, {1022, 1023, 101, 124, 199},
      {1026, 1027, 101, 124, 216}, {1030, 1031, 101, 124, 232}, {1012, 1013, 140, 163, 181},
      {1036, 1037, 140, 163, 198}, {1050, 1051, 140, 163, 216}, {1054, 1055, 140, 163, 232},
      {1014, 1015, 176, 199, 181}, {1038, 1039, 176, 199, 198}, {1052, 1053, 176, 199, 216},
      {1056, 1057, 176, 199, 232}, {1032, 1033, 10, 33, 271},   {1034, 1035, 51, 74, 271},
      {1058, 1059, 93, 116, 271},  {1060, 1061, 139, 162, 270}, {1062, 1063, 176, 199, 270},
      {1065, 1066, 73, 96, 300},   {1067, 1068, 178, 201, 300}, {1069, 1070, 73, 96, 312},
      {1071, 1072, 178, 201, 312},
  };
  // Each row stands for two items. {1032, 1033, 10, 33, 271} gives the edit 1032 at 10,271 with
  // size 22x10 and the spinner 1033 at 33,271 with size 7x10. The edit ends at 10 + 22 = 32, so
  // the spinner starts one unit to its right, as in the other rows.
  for (const auto& f : fields) {
    expected.emplace_back("CustEdit", f[0], "", f[2], f[4], 22, 10);
    expected.emplace_back("SpinnerControl", f[1], "", f[3], f[4], 7, 10);
  }
  // The table above lists 56 items and the 25 field rows add 50. This checks the expectation
  // itself before it is held against the dialog.
  ASSERT_EQ(expected.size(), 106u);

  std::vector<Item> actual;
  for (int i = 0; i < dialog->itemCount; ++i) {
    const DialogItemResource& it = dialog->items[i];
    actual.emplace_back(it.windowClass, it.id, it.text, it.x, it.y, it.cx, it.cy);
  }
  // std::set_difference needs both ranges sorted. Sorting also takes the item order out of this
  // comparison; the tab order has its own test below.
  std::sort(expected.begin(), expected.end());
  std::sort(actual.begin(), actual.end());
  std::vector<Item> missing, unexpected;
  // Two differences are taken so that a failure names the items. One that was merely moved appears
  // in both lists, with its expected geometry under missing and its actual one under unexpected.
  std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
  std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(unexpected));
  auto show = [](const std::vector<Item>& items) {
    std::string text;
    for (const Item& i : items) {
      text += "\n  " + std::get<0>(i) + " " + std::to_string(std::get<1>(i)) + " \"" + std::get<2>(i) + "\" " +
              std::to_string(std::get<3>(i)) + "," + std::to_string(std::get<4>(i)) + " " +
              std::to_string(std::get<5>(i)) + "x" + std::to_string(std::get<6>(i));
    }
    return text;
  };
  EXPECT_TRUE(missing.empty()) << "missing:" << show(missing);
  EXPECT_TRUE(unexpected.empty()) << "unexpected:" << show(unexpected);
}

TEST_F(HuewrightScript, StylesFollowTheItemKind) {
  for (int i = 0; i < dialog->itemCount; ++i) {
    const DialogItemResource& item = dialog->items[i];
    const std::string cls = item.windowClass;
    // Each item is a visible child window, and the branches add what its class calls for. Swatches
    // and spinners get nothing more, so they are no tab stops.
    unsigned long expected = kChild;
    if (cls == "CustButton" || cls == "CustEdit") {
      expected |= WS_TABSTOP;
    } else if (cls == "ComboBox") {
      expected |= CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    } else if (cls == "Static") {
      // The dialog's labels are right-aligned, which puts their text next to the field on their
      // right.
      expected |= SS_RIGHT | WS_GROUP;
    } else if (cls == "Button" && item.id == -1) {
      // Has to come before the general Button branch: frames share the class with the check boxes
      // and are told apart by having no ID of their own.
      expected |= BS_GROUPBOX;
    } else if (cls == "Button") {
      // Check box 1008 is the one with a caption, and its text stands to the left of the box.
      expected |= BS_AUTOCHECKBOX | WS_TABSTOP | (item.id == 1008 ? BS_LEFTTEXT : 0ul);
    } else {
      // A class that no branch knows is reported by name here, and not just as a style that
      // differs.
      EXPECT_TRUE(cls == "ColorSwatch" || cls == "SpinnerControl") << "unexpected class " << cls;
    }
    EXPECT_EQ(item.style, expected) << Describe(AsTuple(item));
  }
}

TEST_F(HuewrightScript, TemplateOrderIsTheTabOrder) {
  // The operation list 1004 comes first, then the lists go row by row, 1000 with 1005 and 1001
  // with 1009. The grid goes column by column: 1016, 1020, 1024 and 1028 run down Tint before 1018
  // starts Strength. Moving a statement in the script changes this order even when its coordinates
  // stay the same.
  const std::vector<int> expected = {
      1042, 1043, 1045,                                                  // map buttons
      1004, 1000, 1005, 1001, 1009, 1002, 1010, 1003, 1011,              // lists
      1016, 1020, 1024, 1028, 1018, 1022, 1026, 1030,                    // Tint, Strength columns
      1012, 1036, 1050, 1054, 1014, 1038, 1052, 1056,                    // Hue, Saturation columns
      1032, 1034, 1058, 1060, 1062, 1065, 1069, 1067, 1071, 1006,        // levels, ranges, blend
      1640, 1641, 1642, 1008,                                            // check boxes
  };
  std::vector<int> tabStops;
  for (int i = 0; i < dialog->itemCount; ++i) {
    // Keeps the order of the items in the template. The 3 map buttons, 9 lists, 26 edits and 4
    // check boxes make 42 tab stops; labels, frames, swatches and spinners drop out.
    if ((dialog->items[i].style & WS_TABSTOP) != 0) tabStops.push_back(dialog->items[i].id);
  }
  EXPECT_EQ(tabStops, expected);
}

}  // namespace
