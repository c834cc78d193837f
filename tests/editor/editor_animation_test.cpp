// The editor's scene time and keys: edits of animated parameters need the auto-key switch, keys it sets undo and
// save with the scene; and an exported LUT carries the colour-space conversions the preview shows.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/fade_scene.h"
#include "tests/cli/lut_readers.h"
#include "tests/cli/scratch_folder.h"
#include "tests/editor/session_settings.h"
#include "tools/editor/editor_session.h"
#include "tools/images/image_files.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBlend = 1006;  // the blend spinner, keyed 0 at tick 0 to 1 at tick 4800 by the fade scene
constexpr int kGamma = 1034;  // input gamma, 1 by default
constexpr int kOutputLow = 1060;  // output levels' low end, 0 by default

// The text of a field of the state's JSON after `"name":`, up to the next comma at its depth.
std::string JsonPart(const std::string& json, const std::string& name) {
  const auto at = json.find("\"" + name + "\":");
  if (at == std::string::npos) return "";
  std::size_t end = at + name.size() + 3;
  int depth = 0;
  for (; end < json.size(); ++end) {
    const char c = json[end];
    if (c == '[' || c == '{') ++depth;
    if ((c == ']' || c == '}') && depth-- == 0) break;
    if (c == ',' && depth == 0) break;
  }
  return json.substr(at + name.size() + 3, end - at - name.size() - 3);
}

// The control's state as the state JSON holds it.
std::string ControlState(const std::string& json, int control) {
  const std::string controls = JsonPart(json, "controls");
  const auto at = controls.find("{\"id\":" + std::to_string(control) + ",");
  if (at == std::string::npos) return "";
  return controls.substr(at, controls.find('}', at) - at);
}

float ControlValue(EditorSession& session, int control) {
  const std::string value = JsonPart(ControlState(session.StateJson(), control), "value");
  return value.empty() ? NAN : std::stof(value);
}

UserEdit NumberEdit(int control, const std::string& value, bool autoKey) {
  UserEdit edit{control, "number", value, ""};
  edit.autoKey = autoKey;
  return edit;
}

class EditorAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = scratch_.Folder();
    ASSERT_NO_FATAL_FAILURE(SaveBlendFadeScene((folder_ / "fade.hws").string()));
    settings_ = SettingsIn(folder_);
    settings_.setup.scenePath = (folder_ / "fade.hws").string();
  }
  ScratchFolder scratch_;
  fs::path folder_;
  EditorSettings settings_;
};

TEST_F(EditorAnimationTest, TheStateShowsTheTimeTheKeysAndTheAnimatedControls) {
  settings_.setup.timeText = "2400";
  EditorSession session(settings_);
  const std::string animation = JsonPart(session.StateJson(), "animation");
  EXPECT_EQ(JsonPart(animation, "time"), "2400");
  EXPECT_EQ(JsonPart(animation, "keys"), "[0,4800]");
  EXPECT_EQ(JsonPart(animation, "start"), "0");
  EXPECT_EQ(JsonPart(animation, "end"), "16000") << "no keys reach frame 100, so the slider still does";
  EXPECT_NE(animation.find("{\"control\":" + std::to_string(kBlend) + ",\"parameter\":\"blend\",\"keys\":2}"), std::string::npos)
      << animation;
  EXPECT_EQ(animation.find("inputGamma"), std::string::npos) << "gamma has no keys";
  // The panel shows the values at the time; a new time shows them there, and is no edit to save.
  EXPECT_FLOAT_EQ(ControlValue(session, kBlend), 0.5f);
  ASSERT_TRUE(session.SetTime(4800, nullptr));
  EXPECT_FLOAT_EQ(ControlValue(session, kBlend), 1.0f);
  EXPECT_EQ(JsonPart(session.StateJson(), "unsaved"), "false");
  EXPECT_EQ(JsonPart(session.StateJson(), "canUndo"), "false");
  std::string why;
  EXPECT_FALSE(session.SetTime(kMaxEditorTime + 1, &why));
  EXPECT_FALSE(why.empty());
}

TEST_F(EditorAnimationTest, WithoutAutoKeyAnAnimatedParameterIsRefusedAndAnotherIsSetAsAValue) {
  EditorSession session(settings_);
  ASSERT_TRUE(session.SetTime(2400, nullptr));
  std::string why;
  EXPECT_FALSE(session.Edit(NumberEdit(kBlend, "0.9", false), &why));
  EXPECT_NE(why.find("blend is animated (2 keys)"), std::string::npos) << why;
  EXPECT_NE(why.find("Auto key"), std::string::npos) << why;
  EXPECT_FLOAT_EQ(ControlValue(session, kBlend), 0.5f);
  EXPECT_EQ(JsonPart(JsonPart(session.StateJson(), "animation"), "keys"), "[0,4800]");
  EXPECT_EQ(JsonPart(session.StateJson(), "canUndo"), "false");

  std::string note = "stale";
  ASSERT_TRUE(session.Edit(NumberEdit(kGamma, "1.5", false), &why, &note));
  EXPECT_EQ(note, "");
  ASSERT_TRUE(session.SetTime(0, nullptr));
  EXPECT_FLOAT_EQ(ControlValue(session, kGamma), 1.5f) << "a value, the same at every time";
  EXPECT_EQ(JsonPart(session.StateJson(), "animation").find("inputGamma"), std::string::npos);
}

TEST_F(EditorAnimationTest, AutoKeySetsOrReplacesKeysAndUndoRedoCoverThem) {
  EditorSession session(settings_);
  struct Step {
    TimeValue time;
    int control;
    const char* value;
    const char* note;
    const char* keys;
  } steps[] = {
      // A new key between the two, then the same one replaced.
      {2400, kBlend, "0.9", "key set at frame 15 on blend", "[0,2400,4800]"},
      {2400, kBlend, "0.8", "key set at frame 15 on blend", "[0,2400,4800]"},
      // An unanimated parameter's first key away from frame 0 keeps its earlier value at frame 0.
      {1600, kGamma, "2", "key set at frame 10 on inputGamma", "[0,1600,2400,4800]"},
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(session.SetTime(step.time, nullptr));
    std::string why, note;
    ASSERT_TRUE(session.Edit(NumberEdit(step.control, step.value, true), &why, &note)) << why;
    EXPECT_EQ(note, step.note);
    EXPECT_EQ(JsonPart(JsonPart(session.StateJson(), "animation"), "keys"), step.keys);
  }
  ASSERT_TRUE(session.SetTime(2400, nullptr));
  EXPECT_FLOAT_EQ(ControlValue(session, kBlend), 0.8f);
  ASSERT_TRUE(session.SetTime(0, nullptr));
  EXPECT_FLOAT_EQ(ControlValue(session, kGamma), 1.0f);
  ASSERT_TRUE(session.SetTime(800, nullptr));
  EXPECT_FLOAT_EQ(ControlValue(session, kGamma), 1.5f) << "halfway between the keys at 0 and 1600";

  // Undo takes gamma's keys away whole and gives blend's replaced key back, at whatever time the scene is.
  ASSERT_TRUE(session.Undo());
  EXPECT_EQ(JsonPart(JsonPart(session.StateJson(), "animation"), "keys"), "[0,2400,4800]");
  EXPECT_FLOAT_EQ(ControlValue(session, kGamma), 1.0f);
  ASSERT_TRUE(session.Undo());
  ASSERT_TRUE(session.SetTime(2400, nullptr));
  EXPECT_FLOAT_EQ(ControlValue(session, kBlend), 0.9f);
  ASSERT_TRUE(session.Undo());
  EXPECT_EQ(JsonPart(JsonPart(session.StateJson(), "animation"), "keys"), "[0,4800]");
  EXPECT_FLOAT_EQ(ControlValue(session, kBlend), 0.5f);
  ASSERT_TRUE(session.Redo());
  ASSERT_TRUE(session.Redo());
  ASSERT_TRUE(session.Redo());
  EXPECT_EQ(JsonPart(JsonPart(session.StateJson(), "animation"), "keys"), "[0,1600,2400,4800]");
  EXPECT_FLOAT_EQ(ControlValue(session, kBlend), 0.8f);
}

TEST_F(EditorAnimationTest, ASavedSceneReloadsWithTheSameAnimation) {
  const TimeValue times[] = {0, 800, 1600, 2400, 4000, 4800, 6400};
  std::vector<std::string> shown;
  {
    EditorSession session(settings_);
    ASSERT_TRUE(session.SetTime(1600, nullptr));
    ASSERT_TRUE(session.Edit(NumberEdit(kGamma, "2", true), nullptr));
    ASSERT_TRUE(session.SetTime(4000, nullptr));
    ASSERT_TRUE(session.Edit(NumberEdit(kBlend, "0.2", true), nullptr));
    std::string why;
    const auto file = session.Files().ResolveForWriting("animated.hws", FolderFileKind::scene, &why);
    ASSERT_TRUE(file) << why;
    session.SaveScene(*file);
    for (const TimeValue t : times) {
      ASSERT_TRUE(session.SetTime(t, nullptr));
      shown.push_back(JsonPart(session.StateJson(), "controls"));
    }
  }
  settings_.setup.scenePath = (folder_ / "animated.hws").string();
  EditorSession reloaded(settings_);
  EXPECT_EQ(JsonPart(JsonPart(reloaded.StateJson(), "animation"), "keys"), "[0,1600,4000,4800]");
  for (std::size_t i = 0; i < std::size(times); ++i) {
    ASSERT_TRUE(reloaded.SetTime(times[i], nullptr));
    EXPECT_EQ(JsonPart(reloaded.StateJson(), "controls"), shown[i]) << "at tick " << times[i];
  }
}

// The editor grades in linear and shows sRGB; the LUT it exports, applied to the background's own values, gives
// the preview's values within the LUT's error, which it cannot without the conversions.
TEST(EditorLutExport, TheLutBakesTheEditorsColorSpaces) {
  ScratchFolder scratch;
  const fs::path folder = scratch.Folder();
  constexpr int kSide = 16;
  RgbaImage ramp{kSide, kSide, std::vector<float>(static_cast<std::size_t>(kSide) * kSide * 4, 1.0f)};
  for (int i = 0; i < kSide * kSide; ++i) {
    ramp.pixels[static_cast<std::size_t>(i) * 4 + 0] = static_cast<float>(i) / (kSide * kSide - 1);
    ramp.pixels[static_cast<std::size_t>(i) * 4 + 1] = static_cast<float>(i % kSide) / (kSide - 1);
    ramp.pixels[static_cast<std::size_t>(i) * 4 + 2] = static_cast<float>(i / kSide) / (kSide - 1);
  }
  ImageFileWriter((folder / "ramp.png").string(), SampleDepth::uint16).Write(ramp);
  const RgbaImage background = ReadImageFile((folder / "ramp.png").string(), "the ramp");
  auto gradedValues = [](EditorSession& session) {
    // A lift: one in linear values differs from one in the file's sRGB values.
    EXPECT_TRUE(session.Edit(NumberEdit(kOutputLow, "0.2", false), nullptr));
    PreviewRequest asked;
    asked.values = true;
    const Preview preview = session.RenderPreview(asked);
    EXPECT_EQ(preview.rgba.size(), static_cast<std::size_t>(kSide) * kSide * 4 * sizeof(float));
    std::vector<float> values(static_cast<std::size_t>(kSide) * kSide * 4);
    std::memcpy(values.data(), preview.rgba.data(), std::min(preview.rgba.size(), values.size() * sizeof(float)));
    return values;
  };

  EditorSettings settings = SettingsIn(folder);
  settings.backgroundPath = (folder / "ramp.png").string();
  std::vector<float> gradeAlone;
  {
    EditorSession plain(settings);
    gradeAlone = gradedValues(plain);
    EXPECT_EQ(plain.SceneOmissionsNote("grade.hws"), "");
  }
  settings.colorSpaceIn = "linear";
  settings.colorSpaceOut = "sRGB";
  EditorSession session(settings);
  const std::vector<float> shown = gradedValues(session);

  std::string why;
  const auto file = session.Files().ResolveForWriting("grade.cube", FolderFileKind::lut, &why);
  ASSERT_TRUE(file) << why;
  session.ExportLut(*file);
  std::vector<float> rgb = lut_test::RgbOf(background.pixels);
  lut_test::ApplyWithOpenColorIO({(folder / "grade.cube").string()}, rgb);

  float largest = 0.0f, conversionsMatter = 0.0f;
  for (std::size_t p = 0; p < rgb.size() / 3; ++p) {
    for (std::size_t c = 0; c < 3; ++c) {
      largest = std::max(largest, std::fabs(rgb[p * 3 + c] - shown[p * 4 + c]));
      // What a LUT of the grade alone would give.
      conversionsMatter = std::max(conversionsMatter, std::fabs(gradeAlone[p * 4 + c] - shown[p * 4 + c]));
    }
  }
  EXPECT_LT(largest, 0.01f) << "the LUT's colours against the preview's";
  EXPECT_GT(conversionsMatter, 0.05f) << "the conversions change the picture enough to be seen here";
  // A scene holds none of these: the note after saving says so and how to render it as the preview shows it.
  EXPECT_EQ(session.SceneOmissionsNote("shot grade.hws"),
            "the scene holds the map, not the colour spaces (--colorspace-in linear --colorspace-out sRGB); render it "
            "as the preview shows it with: huewright render --scene 'shot grade.hws' --colorspace-in linear "
            "--colorspace-out sRGB");
}

}  // namespace
