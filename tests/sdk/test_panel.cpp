/*
 * Drives a parameter panel through simulated user edits and changes from code, then compares three
 * places: the controls, the parameter block and the messages the dialog procedure received. A user
 * edit is limited to its range, written to the block and then reported, while a change from code
 * refreshes the controls without a message. The fixture owns one map and one dialog, and the
 * dialog has to go first. The recorded messages live in the shared plug-in object, so tests clear
 * them after opening the panel and before the step they examine.
 */
#include <gtest/gtest.h>

#include <climits>
#include <utility>

#include "sdk/custom_controls.h"
#include "sdk/panel_user_edits.h"
#include "sdk/stand_in_texmaps.h"
#include "sdk_test_plugin.h"

namespace {

using namespace sdktest;

// Filled while WM_INITDIALOG is being handled and read after the panel has opened, so they show
// what the controls held at that moment. The spinner value starts at -1, which the test never
// expects, so a hook that did not run is noticed.
AColor swatchAtInit;
float spinnerAtInit = -1.0f;

void RecordControlsAtInit(IParamMap2*, HWND hWnd, UINT msg, int) {
  if (msg != WM_INITDIALOG) return;
  swatchAtInit = PanelSwatchColor(hWnd, kTintSwatch);
  spinnerAtInit = PanelSpinnerValue(hWnd, kStrengthSpinner);
}

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Panels are counted against this starting value, so the check at the end does not need the
    // process to start with none open.
    openBefore = OpenParamMapCount();
    // The dialog procedure belongs to the plug-in and outlives a single test, so its records are
    // reset here.
    Plugin().dlgProc.messages.clear();
    Plugin().dlgProc.deleteCalls = 0;
    Plugin().dlgProc.onMessage = nullptr;
    map = new TestMap();
  }
  void TearDown() override {
    // The hook is removed before the dialog closes, so that the closing messages do not run code
    // meant for the test body.
    Plugin().dlgProc.onMessage = nullptr;
    // The dialog goes before the map it shows. Both must be gone before the open panels and the
    // heap are checked.
    if (dlg != nullptr) dlg->DeleteThis();
    map->DeleteThis();
    EXPECT_EQ(OpenParamMapCount(), openBefore);
    EXPECT_EQ(balance.Leaked(), 0);
  }
  // Stores the dialog in the fixture so that TearDown deletes it, and returns a null window if the
  // dialog or its map is missing. A second call in one test would lose the first dialog, so a
  // further panel needs its own variable.
  HWND Open(TestMap* which) {
    dlg = dynamic_cast<IAutoMParamDlg*>(which->CreateParamDlg(nullptr, &imp));
    EXPECT_NE(dlg, nullptr);
    return dlg != nullptr && dlg->GetMap() != nullptr ? dlg->GetMap()->GetHWnd() : nullptr;
  }
  std::vector<PanelMessage>& Messages() { return Plugin().dlgProc.messages; }

  // Constructed with the fixture, before SetUp creates the map, so the map and the dialog both
  // count until they are deleted.
  HeapBalance balance;
  IMtlParams imp;
  TestMap* map = nullptr;
  IAutoMParamDlg* dlg = nullptr;
  int openBefore = 0;
};

TEST_F(PanelTest, PanelIsBuiltFromTheTemplateAndFilledBeforeTheProcedureHearsOfIt) {
  Plugin().dlgProc.onMessage = RecordControlsAtInit;
  // Differs from the default tint of (0.1, 0.2, 0.3), so the swatch can only show this colour if
  // it was filled from the block.
  map->pblock->SetValue(kTint, 0, Color(0.9f, 0.8f, 0.7f));
  HWND panel = Open(map);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->text, "Test Parameters");
  EXPECT_EQ(panel->children.size(), 11u);
  HWND swatch = GetDlgItem(panel, kTintSwatch);
  ASSERT_NE(swatch, nullptr);
  EXPECT_EQ(swatch->className, "ColorSwatch");
  EXPECT_EQ(swatch->x, 80);
  EXPECT_EQ(swatch->cx, 22);
  EXPECT_EQ(GetDlgItem(panel, 9999), nullptr);
  EXPECT_EQ(GetDlgItem(nullptr, kTintSwatch), nullptr);

  EXPECT_EQ(PanelSpinnerValue(panel, kStrengthSpinner), 0.5f);
  EXPECT_EQ(PanelControlText(panel, kStrengthEdit), "0.500");
  EXPECT_EQ(PanelSwatchColor(panel, kTintSwatch).ToColor(), Color(0.9f, 0.8f, 0.7f));
  ASSERT_EQ(PanelListItemCount(panel, kModeCombo), 3);
  EXPECT_EQ(PanelListItemText(panel, kModeCombo, 2), "High");
  EXPECT_EQ(PanelListSelection(panel, kModeCombo), 1);
  EXPECT_TRUE(PanelCheckBox(panel, kEnabledCheck));
  EXPECT_EQ(PanelSpinnerValue(panel, kCountSpinner), 3.0f);
  EXPECT_EQ(PanelControlText(panel, kMapAButton), "None");

  ASSERT_EQ(Plugin().dlgProc.Count(WM_INITDIALOG), 1);
  EXPECT_EQ(Messages().front().window, panel);
  // These were sampled during the message itself, which shows that the controls were filled before
  // the procedure was told.
  EXPECT_EQ(swatchAtInit.ToColor(), Color(0.9f, 0.8f, 0.7f));
  EXPECT_EQ(spinnerAtInit, 0.5f);
  EXPECT_EQ(dlg->NumDlgs(), 1) << "the texture output's panel";
  EXPECT_EQ(dlg->GetThing(), map);
  EXPECT_EQ(map->pblock->GetMap(), dlg->GetMap());
}

TEST_F(PanelTest, ASpinnerEditIsClampedWrittenThenReported) {
  HWND panel = Open(map);
  // Opening the panel has already delivered WM_INITDIALOG, so the log is emptied before messages
  // are counted.
  Messages().clear();
  // 1.7 is above the maximum, so the block, the spinner and the edit text must agree on 1.0 and
  // not keep the typed number.
  UserSetSpinner(panel, kStrengthSpinner, 1.7f);
  EXPECT_EQ(map->pblock->GetFloat(kStrength), 1.0f);
  EXPECT_EQ(PanelSpinnerValue(panel, kStrengthSpinner), 1.0f);
  EXPECT_EQ(PanelControlText(panel, kStrengthEdit), "1.000");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].msg, CC_SPINNER_CHANGE);
  EXPECT_EQ(Messages()[0].control, kStrengthSpinner);
  EXPECT_EQ(Messages()[0].strengthWhenSent, 1.0f) << "the parameter is written before the message";

  UserSetSpinner(panel, kStrengthEdit, -3.0f);  // typed into the edit field
  EXPECT_EQ(map->pblock->GetFloat(kStrength), 0.0f);
  // Typing into the edit field is reported under the ID of the spinner it belongs to.
  EXPECT_EQ(Messages().back().control, kStrengthSpinner);

  // For an integer parameter 12.7 is limited to 10, and 4.6 is rounded to 5 where truncation would
  // give 4.
  UserSetSpinner(panel, kCountSpinner, 12.7f);
  EXPECT_EQ(map->pblock->GetInt(kCount), 10);
  UserSetSpinner(panel, kCountSpinner, 4.6f);
  EXPECT_EQ(map->pblock->GetInt(kCount), 5);

  Messages().clear();
  // No parameter stands behind this spinner, so the value lives in the control alone.
  UserSetSpinner(panel, kLooseSpinner, 42.0f);
  EXPECT_EQ(PanelSpinnerValue(panel, kLooseSpinner), 42.0f);
  ASSERT_EQ(Messages().size(), 1u) << "an unbound spinner still reports";
  UserSetSpinner(panel, kTintSwatch, 1.0f);
  EXPECT_EQ(Messages().size(), 1u) << "not a spinner: no edit";
}

TEST_F(PanelTest, SwatchNotificationWritesTheColorAndReportsBeforeReturning) {
  HWND panel = Open(map);
  Messages().clear();
  IColorSwatch* swatch = GetIColorSwatch(GetDlgItem(panel, kTintSwatch));
  ASSERT_NE(swatch, nullptr);
  // TRUE asks for a notification. The block is written and the message delivered before the call
  // returns, which is why the next lines can check at once.
  swatch->SetAColor(AColor(0.25f, 0.5f, 0.75f, 1.0f), TRUE);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].msg, CC_COLOR_CHANGE);
  EXPECT_EQ(Messages()[0].control, kTintSwatch);
  EXPECT_EQ(Messages()[0].tintWhenSent, Color(0.25f, 0.5f, 0.75f));
  EXPECT_EQ(swatch->GetColor(), Color(0.25f, 0.5f, 0.75f));

  // With FALSE the swatch shows red while the block keeps the old tint, so the two differ on
  // purpose until the next write.
  swatch->SetAColor(AColor(1, 0, 0, 1), FALSE);
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_EQ(map->pblock->GetColor(kTint), Color(0.25f, 0.5f, 0.75f)) << "without notify only the swatch shows it";
  EXPECT_EQ(swatch->GetAColor(), AColor(1, 0, 0, 1));
  ReleaseIColorSwatch(swatch);
  // A control of another class yields null, so callers have to check before using the swatch.
  EXPECT_EQ(GetIColorSwatch(GetDlgItem(panel, kStrengthSpinner)), nullptr);

  UserPickColor(panel, kTintSwatch, AColor(0, 1, 0, 1));
  EXPECT_EQ(map->pblock->GetColor(kTint), Color(0, 1, 0));
}

// A procedure that, like a coupling between controls, recolours the swatch when the spinner moves.
void RecolorOnSpinner(IParamMap2* pmap, HWND hWnd, UINT msg, int control) {
  // Reacting to the spinner message alone also ends the nesting: the colour change below calls
  // this function again, and that call returns here.
  if (msg != CC_SPINNER_CHANGE || control != kStrengthSpinner) return;
  // The parameter is written before the message goes out, so this read already gives the new value
  // at the panel's time.
  const float s = pmap->GetParamBlock()->GetFloat(kStrength, pmap->GetTime());
  IColorSwatch* swatch = GetIColorSwatch(GetDlgItem(hWnd, kTintSwatch));
  swatch->SetAColor(AColor(s, s, s, 1.0f), TRUE);
  ReleaseIColorSwatch(swatch);
}

TEST_F(PanelTest, ANotifyingSwatchChangeInsideAMessageArrivesNestedAndSynchronously) {
  HWND panel = Open(map);
  Messages().clear();
  Plugin().dlgProc.onMessage = RecolorOnSpinner;
  UserSetSpinner(panel, kStrengthSpinner, 0.25f);
  // The outer message comes first because the procedure logs a message before it runs the hook.
  // The nested one has arrived by the time UserSetSpinner returns.
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[0].msg, CC_SPINNER_CHANGE);
  EXPECT_EQ(Messages()[1].msg, CC_COLOR_CHANGE);
  EXPECT_EQ(Messages()[1].tintWhenSent, Color(0.25f, 0.25f, 0.25f));
  EXPECT_EQ(map->pblock->GetColor(kTint), Color(0.25f, 0.25f, 0.25f));
}

TEST_F(PanelTest, ListsCheckBoxesAndMapButtonsWriteTheirParameters) {
  HWND panel = Open(map);
  Messages().clear();
  UserChooseListItem(panel, kModeCombo, 2);
  EXPECT_EQ(map->pblock->GetInt(kMode), 2);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].msg, WM_COMMAND);
  EXPECT_EQ(Messages()[0].control, kModeCombo);
  // The list has items 0 to 2, so 3 lies just past the end and -1 before the start. Neither writes
  // the parameter nor sends a message.
  UserChooseListItem(panel, kModeCombo, 3);
  UserChooseListItem(panel, kModeCombo, -1);
  EXPECT_EQ(map->pblock->GetInt(kMode), 2);
  EXPECT_EQ(Messages().size(), 1u) << "a list offers no such item";

  UserSetCheckBox(panel, kEnabledCheck, false);
  EXPECT_EQ(map->pblock->GetInt(kEnabled), 0);
  EXPECT_FALSE(PanelCheckBox(panel, kEnabledCheck));

  auto* first = new ConstantTexmap();
  first->SetName("first");
  UserAssignMap(panel, kMapAButton, first);
  EXPECT_EQ(map->subMaps[0], first);
  EXPECT_EQ(PanelMapButtonMap(panel, kMapAButton), first);
  EXPECT_EQ(PanelControlText(panel, kMapAButton), "first");
  UserAssignMap(panel, kMapAButton, new ImageTexmap());  // the first map goes
  // Only checked against null, as the test kept no pointer to the new map. The pointer in first
  // must not be used any more.
  EXPECT_NE(map->subMaps[0], nullptr);
  EXPECT_EQ(PanelControlText(panel, kMapAButton), "Image");
  UserAssignMap(panel, kMapAButton, nullptr);
  EXPECT_EQ(map->subMaps[0], nullptr);
  EXPECT_EQ(PanelMapButtonMap(panel, kMapAButton), nullptr);
}

TEST_F(PanelTest, ChangesFromCodeRefreshTheControlsWithoutAnyMessage) {
  HWND panel = Open(map);
  Messages().clear();
  map->pblock->SetValue(kStrength, 0, 0.75f);  // the owner calls InvalidateUI
  map->pblock->SetValue(kTint, 0, Color(0.3f, 0.2f, 0.1f));
  map->pblock->SetValue(kMode, 0, 0);
  EXPECT_EQ(PanelSpinnerValue(panel, kStrengthSpinner), 0.75f);
  EXPECT_EQ(PanelSwatchColor(panel, kTintSwatch).ToColor(), Color(0.3f, 0.2f, 0.1f));
  EXPECT_EQ(PanelListSelection(panel, kModeCombo), 0);
  EXPECT_TRUE(Messages().empty()) << "a refresh notifies nobody";

  auto* sub = new ConstantTexmap();
  // Setting the sub-map directly does not refresh the button. The InvalidateUI call for this
  // parameter does.
  map->SetSubTexmap(1, sub);
  EXPECT_EQ(PanelMapButtonMap(panel, kMapBButton), nullptr) << "not refreshed yet";
  Plugin().desc->InvalidateUI(kMapB);
  EXPECT_EQ(PanelMapButtonMap(panel, kMapBButton), sub);
  // Reference 3 is the slot behind sub-map 1. No InvalidateUI follows, so the button has to drop
  // the deleted map by itself.
  map->DeleteReference(3);  // deleted while shown
  EXPECT_EQ(PanelMapButtonMap(panel, kMapBButton), nullptr);
}

// Code may write any int, far outside the spinner's range; the edit field shows it as it is.
TEST_F(PanelTest, AnIntegerSpinnerShowsEveryIntExactly) {
  HWND panel = Open(map);
  // 16777217 is 2^24 + 1, the first whole number a float cannot hold. Text made from a float would
  // read 16777216, and INT_MAX would come out as 2147483648. The first entry spells out its type
  // because the nested braces of the others give none to deduce.
  for (const auto& [value, text] : {std::pair<int, const char*>{INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"},
                                    {16777217, "16777217"}, {-7, "-7"}}) {
    ASSERT_TRUE(map->pblock->SetValue(kCount, 0, value));
    EXPECT_EQ(PanelControlText(panel, kCountEdit), text);
  }
}

TEST_F(PanelTest, PanelTimeSelectsTheValueShown) {
  // Two keys make the value run evenly from 0 at time 0 to 1 at time 100, so time 50 gives 0.5.
  map->pblock->SetKey(kStrength, 0, 0.0f);
  map->pblock->SetKey(kStrength, 100, 1.0f);
  HWND panel = Open(map);
  EXPECT_EQ(PanelSpinnerValue(panel, kStrengthSpinner), 0.0f);
  dlg->SetTime(50);
  EXPECT_EQ(PanelSpinnerValue(panel, kStrengthSpinner), 0.5f);
  UserSetSpinner(panel, kStrengthSpinner, 0.9f);
  EXPECT_EQ(map->pblock->GetFloat(kStrength, 50), 0.9f) << "the edit lands at the panel's time";
  EXPECT_EQ(map->pblock->GetFloat(kStrength, 0), 0.0f);
}

TEST_F(PanelTest, TwoPanelsNeverCross) {
  HWND panelA = Open(map);
  auto* other = new TestMap();
  // Kept in a local because the fixture's dlg already holds the first panel, and TearDown deletes
  // only that one.
  auto* otherDlg = dynamic_cast<IAutoMParamDlg*>(other->CreateParamDlg(nullptr, &imp));
  ASSERT_NE(otherDlg, nullptr);
  HWND panelB = otherDlg->GetMap()->GetHWnd();
  ASSERT_NE(panelA, panelB);

  // Each panel gets an edit of a different parameter, so a value that crossed over would show up
  // as a changed default in the other block.
  UserSetSpinner(panelA, kStrengthSpinner, 0.2f);
  UserPickColor(panelB, kTintSwatch, AColor(1, 0, 1, 1));
  EXPECT_EQ(map->pblock->GetFloat(kStrength), 0.2f);
  EXPECT_EQ(other->pblock->GetFloat(kStrength), 0.5f);
  EXPECT_EQ(map->pblock->GetColor(kTint), Color(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(other->pblock->GetColor(kTint), Color(1, 0, 1));
  EXPECT_EQ(PanelSpinnerValue(panelB, kStrengthSpinner), 0.5f);
  EXPECT_EQ(PanelSwatchColor(panelA, kTintSwatch).ToColor(), Color(0.1f, 0.2f, 0.3f));
  // Both panels report to the same procedure and the same log, so only the window in a message
  // tells them apart.
  for (const PanelMessage& m : Messages()) {
    if (m.msg == CC_SPINNER_CHANGE) {
      EXPECT_EQ(m.window, panelA);
    }
    if (m.msg == CC_COLOR_CHANGE) {
      EXPECT_EQ(m.window, panelB);
    }
  }
  // Dialog before map, as in TearDown. Leaving either behind would fail the fixture's panel count
  // or its heap check.
  otherDlg->DeleteThis();
  other->DeleteThis();
}

TEST_F(PanelTest, SetThingShowsAnotherObjectsBlock) {
  HWND panel = Open(map);
  auto* other = new TestMap();
  other->pblock->SetValue(kStrength, 0, 0.125f);
  // The window stays the same and only the object behind it changes, so the panel handle from Open
  // remains usable.
  dlg->SetThing(other);
  EXPECT_EQ(dlg->GetThing(), other);
  EXPECT_EQ(dlg->GetMap()->GetParamBlock(), other->pblock);
  EXPECT_EQ(PanelSpinnerValue(panel, kStrengthSpinner), 0.125f);
  UserSetSpinner(panel, kStrengthSpinner, 0.5f);
  EXPECT_EQ(other->pblock->GetFloat(kStrength), 0.5f);
  // Points the dialog back at the fixture's map before the other one is deleted, so that it never
  // shows a dead object.
  dlg->SetThing(map);
  other->DeleteThis();
}

TEST_F(PanelTest, ClosingThePanelFreesItAndTellsTheProcedure) {
  Open(map);
  EXPECT_EQ(OpenParamMapCount(), openBefore + 1);
  dlg->DeleteThis();
  // Keeps TearDown from deleting the dialog a second time.
  dlg = nullptr;
  EXPECT_EQ(OpenParamMapCount(), openBefore);
  EXPECT_EQ(Plugin().dlgProc.Count(WM_DESTROY), 1);
  EXPECT_EQ(Plugin().dlgProc.deleteCalls, 1);
  // The block outlives the panel, so it must no longer point to the closed one.
  EXPECT_EQ(map->pblock->GetMap(), nullptr);
}

TEST_F(PanelTest, APanelWhoseBlockIsDeletedKeepsWorkingWithoutIt) {
  HWND panel = Open(map);
  // Taken before the swap, so the later check looks at the same panel object that showed the old
  // block.
  IParamMap2* pmap = dlg->GetMap();
  // Another block replaces the shown one, which is deleted.
  map->ReplaceReference(1, CreateParameterBlock2(Plugin().desc, map));
  EXPECT_EQ(pmap->GetParamBlock(), nullptr);
  Messages().clear();
  UserSetSpinner(panel, kStrengthSpinner, 0.3f);
  ASSERT_EQ(Messages().size(), 1u) << "the message still reaches the procedure, which finds no block";
  // The new block keeps its default of 0.5: the panel does not move over to the replacement, and
  // the edit reaches no block.
  EXPECT_EQ(map->pblock->GetFloat(kStrength), 0.5f);
}

}  // namespace
