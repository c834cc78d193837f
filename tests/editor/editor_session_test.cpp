// The editing session as the server calls it: autosaves that never collide or get lost, a history and pictures
// bounded in memory, and scenes that name the folder's pictures.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "tests/cli/scratch_folder.h"
#include "tests/editor/session_settings.h"
#include "tools/editor/editor_session.h"
#include "tools/images/image_files.h"
#include "tools/common/tool_error.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBlend = 1006;
constexpr int kMapButton = 1042;

void WritePicture(const fs::path& path, int side, float value) {
  RgbaImage image{side, side, std::vector<float>(static_cast<std::size_t>(side) * side * 4, value)};
  ImageFileWriter(path.string(), SampleDepth::formatDefault).Write(image);
}

bool Edit(EditorSession& session, int control, const std::string& action, const std::string& value,
          std::string* why = nullptr, const std::string& gesture = "") {
  return session.Edit(UserEdit{control, action, value, gesture}, why);
}

std::size_t UndoSteps(EditorSession& session) {
  std::size_t steps = 0;
  while (session.Undo()) ++steps;
  return steps;
}

TEST(EditorSession, AutosavesTakeNamesOfTheirOwn) {
  ScratchFolder scratch;
  const fs::path folder = scratch.Folder();
  WritePicture(folder / "photo.png", 8, 0.5f);
  EditorSettings settings = SettingsIn(folder);
  settings.backgroundPath = (folder / "photo.png").string();
  // One module per process, so the two editors take turns here; the tool's own test stops two at once.
  std::optional<EditorSession::Autosave> a, b;
  {
    EditorSession first(settings);
    EXPECT_FALSE(first.AutosaveIfUnsaved()) << "nothing to save yet";
    ASSERT_TRUE(Edit(first, kBlend, "number", "0.25"));
    a = first.AutosaveIfUnsaved();
  }
  {
    EditorSession second(settings);
    ASSERT_TRUE(Edit(second, kBlend, "number", "0.75"));
    b = second.AutosaveIfUnsaved();
  }
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->path, folder / "photo.autosave.hws");
  EXPECT_EQ(b->path, folder / "photo.autosave-2.hws");
  EXPECT_TRUE(a->fallbackReason.empty());
  // Each file is the one its editor reported.
  for (const auto& [path, blend] : {std::pair{a->path, "0.25"}, std::pair{b->path, "0.75"}}) {
    const std::string command = std::string(HUEWRIGHT_TOOL_PATH) + " params --scene '" + path.string() + "' 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string listing;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) listing += buffer;
    EXPECT_EQ(pclose(pipe), 0) << listing;
    const auto row = listing.find(" blend ");
    ASSERT_NE(row, std::string::npos) << listing;
    const std::string line = listing.substr(row, listing.find('\n', row) - row);
    EXPECT_NE(line.find(" " + std::string(blend) + " "), std::string::npos) << path << ": " << line;
  }
}

TEST(EditorSession, AnUnwritableFolderAutosavesInTheUsersStateFolder) {
  ScratchFolder scratch;
  const fs::path work = fs::path(scratch.Folder()) / "work";
  const fs::path shot = fs::path(scratch.Folder()) / "shot";
  fs::create_directories(work);
  fs::create_directories(shot);
  WritePicture(shot / "plate.png", 8, 0.5f);
  EditorSettings settings = SettingsIn(work);
  settings.backgroundPath = (shot / "plate.png").string();
  EditorSession session(settings);
  ASSERT_TRUE(Edit(session, kBlend, "number", "0.5"));
  // The picture's folder is gone (even root cannot write there), and the state folder does not exist yet.
  fs::remove_all(shot);
  const fs::path state = fs::path(scratch.Folder()) / "state";
  const char* old = std::getenv("XDG_STATE_HOME");
  const std::string kept = old != nullptr ? old : "";
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  fs::create_directories(state);
  const auto saved = session.AutosaveIfUnsaved();
  if (old != nullptr) {
    setenv("XDG_STATE_HOME", kept.c_str(), 1);
  } else {
    unsetenv("XDG_STATE_HOME");
  }
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->path, state / "huewright" / "plate.autosave.hws");
  EXPECT_TRUE(fs::is_regular_file(saved->path));
  EXPECT_FALSE(saved->fallbackReason.empty());
  struct stat info {};
  ASSERT_EQ(stat((state / "huewright").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // A state folder that is a link someone planted is not used.
  ScratchFolder other;
  fs::create_directories(fs::path(other.Folder()) / "elsewhere");
  fs::create_directory_symlink(fs::path(other.Folder()) / "elsewhere", fs::path(other.Folder()) / "huewright");
  setenv("XDG_STATE_HOME", other.Folder().c_str(), 1);
  ASSERT_TRUE(Edit(session, kBlend, "number", "0.6"));
  EXPECT_THROW(session.AutosaveIfUnsaved(), ToolError);
  if (old != nullptr) {
    setenv("XDG_STATE_HOME", kept.c_str(), 1);
  } else {
    unsetenv("XDG_STATE_HOME");
  }
  EXPECT_TRUE(fs::is_empty(fs::path(other.Folder()) / "elsewhere"));
}

// A value edit of a control is its parameter's edit through the tool's one door: the parsers and checks of --set,
// its refusal texts, and nothing changed by a refused edit; a spinner holds a typed number to its range.
TEST(EditorSession, ValueEditsTakeTheSameParsersAndRulesAsSet) {
  ScratchFolder scratch;
  EditorSession session(SettingsIn(scratch.Folder()));
  constexpr int kGlobalOperation = 1004, kLowTintSwatch = 1047, kMap1Enabled = 1640;
  const struct {
    int control;
    const char* action;
    const char* value;
    const char* refusal;  // its start; "" for an edit made
    const char* shown;    // what the panel's state then holds
  } cases[] = {
      {kBlend, "number", " 0.25 ", "", "{\"id\":1006,\"value\":0.25,"},
      // A typed number beyond the spinner's range is held at its end, as the spinner holds it.
      {kBlend, "number", "1.5", "", "{\"id\":1006,\"value\":1,"},
      {kBlend, "number", "-3", "", "{\"id\":1006,\"value\":0,"},
      {kBlend, "number", "inf", "blend=inf: not a finite number; ", ""},
      {kGlobalOperation, "list", "screen", "", "{\"id\":1004,\"selection\":1}"},
      {kGlobalOperation, "list", "9", "globalOperation=9: index out of range 0 to 8; give globalOperation an index", ""},
      {kLowTintSwatch, "color", "0,1,0,0.5", "", "{\"id\":1047,\"color\":[0,1,0,0.5]}"},
      {kLowTintSwatch, "color", "0,-7,1", "lowTint=0,-7,1: a colour component below 0, which no colour picker gives; ", ""},
      {kLowTintSwatch, "color", "1,2", "lowTint=1,2: not three numbers r,g,b; ", ""},
      {kMap1Enabled, "check", "maybe", "map1Enabled=maybe: not a bool; give map1Enabled 0, 1, true or false", ""},
      {kMap1Enabled, "check", "false", "", "{\"id\":1640,\"checked\":false}"},
      {kLowTintSwatch, "number", "1", "not a numeric field", ""},
  };
  for (const auto& c : cases) {
    const std::string before = session.StateJson();
    std::string why;
    const bool made = Edit(session, c.control, c.action, c.value, &why);
    const std::string after = session.StateJson();
    if (*c.refusal == '\0') {
      EXPECT_TRUE(made) << c.action << " " << c.value << ": " << why;
      EXPECT_NE(after.find(c.shown), std::string::npos) << c.action << " " << c.value << "\n" << after;
    } else {
      EXPECT_FALSE(made) << c.action << " " << c.value;
      EXPECT_EQ(why.rfind(c.refusal, 0), 0u) << c.action << " " << c.value << ": " << why;
      EXPECT_EQ(after, before) << "a refused " << c.action << " " << c.value << " changed the panel";
    }
  }
}

TEST(EditorSession, TheHistoryIsBoundedInStepsAndPictureBytes) {
  ScratchFolder scratch;
  const fs::path folder = scratch.Folder();
  {
    EditorSession session(SettingsIn(folder));
    for (std::size_t i = 0; i < kMaxUndoSteps + 5; ++i) {
      ASSERT_TRUE(Edit(session, kBlend, "number", std::to_string(static_cast<double>(i % 100) / 100.0 + 0.001)));
    }
    EXPECT_EQ(UndoSteps(session), kMaxUndoSteps);
  }

  // Pictures only the history holds count against its bytes: 64 KiB each, 150 KiB allowed.
  for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) WritePicture(folder / name, 64, 0.5f);
  EditorSettings settings = SettingsIn(folder);
  settings.maxHistoryPictureBytes = 150 * 1024;
  // (the session above is gone: one module per process)
  EditorSession bounded(settings);
  for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) ASSERT_TRUE(Edit(bounded, kMapButton, "map", name));
  // After four picks the history would hold the chart (far beyond the bound), a, b and c: the chart's step went at
  // once, and a's goes once a, b and c no longer fit.
  EXPECT_EQ(UndoSteps(bounded), 2u);
}

TEST(EditorSession, PicturesAreSharedNotCopiedAndLargeOnesRefused) {
  ScratchFolder scratch;
  const fs::path folder = scratch.Folder();
  WritePicture(folder / "plate.png", 64, 0.5f);
  WritePicture(folder / "other.png", 32, 0.5f);
  {
    EditorSession session(SettingsIn(folder));
    const std::size_t chart = session.PictureBytesHeld();
    const std::size_t plate = 64 * 64 * 16;
    for (int pick = 0; pick < 3; ++pick) {
      ASSERT_TRUE(Edit(session, kMapButton, "map", "plate.png"));
      ASSERT_TRUE(Edit(session, kMapButton, "map", ""));
    }
    EXPECT_EQ(session.PictureBytesHeld(), chart + plate) << "three picks of one file, one picture";
    ASSERT_TRUE(Edit(session, kMapButton, "map", "other.png"));
    EXPECT_EQ(session.PictureBytesHeld(), chart + plate + 32 * 32 * 16);
  }
  EditorSettings settings = SettingsIn(folder);
  settings.maxPicturePixels = 1000;
  {
    EditorSession limited(settings);
    std::string why;
    EXPECT_FALSE(Edit(limited, kMapButton, "map", "plate.png", &why));
    EXPECT_NE(why.find("megapixels"), std::string::npos) << why;
    EXPECT_NE(why.find("--max-megapixels"), std::string::npos) << why;
  }
  settings.backgroundPath = (folder / "plate.png").string();
  EXPECT_THROW(EditorSession tooLarge(settings), ToolError);
}

TEST(EditorSession, SavedScenesNameTheFoldersPictures) {
  ScratchFolder scratch;
  const fs::path folder = scratch.Folder();
  WritePicture(folder / "plate.png", 256, 0.5f);
  fs::create_directories(folder / "maps");
  WritePicture(folder / "maps" / "grain.png", 256, 0.25f);
  EditorSettings settings = SettingsIn(folder);
  settings.backgroundPath = (folder / "plate.png").string();
  EditorSession session(settings);
  ASSERT_TRUE(Edit(session, kMapButton, "map", "maps/grain.png"));
  std::string why;
  auto target = session.Files().ResolveForWriting("look.hws", FolderFileKind::scene, &why);
  ASSERT_TRUE(target) << why;
  session.SaveScene(*target);
  // Two 256 x 256 pictures as floats would be 2 MiB.
  EXPECT_LT(fs::file_size(folder / "look.hws"), 64u * 1024);
  const std::string command = std::string(HUEWRIGHT_TOOL_PATH) + " render --scene '" + (folder / "look.hws").string() +
                              "' --size 4x4 -o '" + (folder / "look.png").string() + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace
