// The tint rows' swatch and numbers following each other, driven by the user's edits in the panel.

#include <cmath>
#include <map>
#include <vector>

#include "engine/color_conversions.h"
#include "sdk/panel_user_edits.h"
#include "sdk/param_map.h"
#include "tests/plugin/plugin_support.h"

namespace plugin_test {
namespace {

// Opens a map with its parameter panel, sends edits to controls by numeric id, and compares what
// the swatch, the spinners and the parameter block hold afterwards. MapWithPanel owns one map and
// its dialog, and the fixture builds a new pair for each test. ToHsv returns hue, saturation and
// brightness in r, g and b, so a tint value is compared with r and a strength with g. The later
// tests cover re-entrant reports, edits made outside the panel, two panels open at once, and a
// panel whose block has no owning map.
huewright::AColor ToHsv(const AColor& c) { return huewright::RgbToHsv(huewright::AColor(c.r, c.g, c.b, c.a)); }

// The hue the coupling derives from a picked colour.
float HueOf(const Color& c) { return ToHsv(AColor(c, 1.0f)).r; }

// What a swatch shows, as the colour parameter holds it (the parameter has no alpha).
Color Shown(HWND panel, int swatch) { return PanelSwatchColor(panel, swatch).ToColor(); }

// Owns a map together with its open dialog. If any step of the constructor yields nothing, panel
// stays null, so a user has to check panel before sending edits to it.
struct MapWithPanel {
  MapWithPanel() : map(CreateMap()) {
    if (map == nullptr) return;
    IMtlParams editor;
    // The cast gives null both for a missing dialog and for one of another kind, so the single
    // null check on the next line covers both.
    dialog = dynamic_cast<IAutoMParamDlg*>(map->CreateParamDlg(nullptr, &editor));
    if (dialog != nullptr && dialog->GetMap() != nullptr) panel = dialog->GetMap()->GetHWnd();
  }
  ~MapWithPanel() {
    // The destructor body runs before the members are destroyed, so the dialog goes while the map
    // it edits is still held.
    if (dialog != nullptr) dialog->DeleteThis();
  }
  // Copying is barred because two copies would both call DeleteThis on the same dialog.
  MapWithPanel(const MapWithPanel&) = delete;
  MapWithPanel& operator=(const MapWithPanel&) = delete;

  IParamBlock2& block() { return Block(*map); }
  ParamID id(const char* name) { return Param(block(), name); }
  float Float(const char* name) { return block().GetFloat(id(name)); }
  Color ColorOf(const char* name) { return block().GetColor(id(name)); }

  HostPtr<Texmap> map;
  IAutoMParamDlg* dialog = nullptr;
  HWND panel = nullptr;
};

// Holds the map and panel through a pointer, so that their creation and destruction can be placed
// exactly inside SetUp and TearDown and not follow the fixture object's own lifetime.
class TintCouplingTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    edited = std::make_unique<MapWithPanel>();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the panel
    // without checking it again.
    ASSERT_NE(edited->panel, nullptr);
  }
  void TearDown() override {
    // The map and its dialog must go before the base fixture tears down the surroundings they were
    // created in.
    edited.reset();
    PluginTest::TearDown();
  }
  std::unique_ptr<MapWithPanel> edited;
};

TEST_F(TintCouplingTest, StrengthSpinnerRecolorsTheSwatchWithoutWritingBack) {
  MapWithPanel& m = *edited;
  // Picking (0.5, 0.25, 0.25) sets the master row to hue 0 and strength 0.5.
  UserPickColor(m.panel, 1046, AColor(0.5f, 0.25f, 0.25f, 1.0f));
  ASSERT_EQ(m.Float("masterTintValue"), 0.0f);
  ASSERT_EQ(m.Float("masterTintStrength"), 0.5f);

  // Brightness stays at 0.5 and hue at 0. Full strength brings the smaller channels to 0.5 * (1 -
  // 1) = 0, which gives (0.5, 0, 0).
  UserSetSpinner(m.panel, 1019, 1.0f);
  EXPECT_TRUE(SameColor(Shown(m.panel, 1046), Color(0.5f, 0.0f, 0.0f)));
  EXPECT_TRUE(SameColor(m.ColorOf("masterTint"), Color(0.5f, 0.0f, 0.0f)));
  EXPECT_EQ(m.Float("masterTintValue"), 0.0f);
  EXPECT_EQ(m.Float("masterTintStrength"), 1.0f);
  // The last parameter to announce a change must be the colour. If the recoloured swatch had been
  // treated as a pick, the tint value or strength would have been written after it.
  EXPECT_EQ(m.block().LastNotifyParamID(), m.id("masterTint"))
      << "the swatch's own colour report must not write the numbers again";
}

TEST_F(TintCouplingTest, TintValueOfOneShowsHueJustBelowOne) {
  MapWithPanel& m = *edited;
  // Strength has to be raised first, because at strength 0 every hue gives the same grey. It is
  // set on the block and not through the spinner, so the swatch is still white on the next line.
  ASSERT_TRUE(m.block().SetValue(m.id("masterTintStrength"), 0, 1.0f));
  ASSERT_TRUE(SameColor(Shown(m.panel, 1046), Color(1.0f, 1.0f, 1.0f)));
  UserSetSpinner(m.panel, 1017, 1.0f);
  const AColor swatch = PanelSwatchColor(m.panel, 1046);
  EXPECT_EQ(swatch.r, 1.0f);
  EXPECT_EQ(swatch.g, 0.0f);
  // Hue 0.999 times 6 is 5.994, so the colour lies in the last sector, 0.994 of the way back to
  // red. Red is full, green is zero and blue is 1 - 0.994 = 0.006.
  EXPECT_NEAR(swatch.b, 0.006f, 1e-4f);
  EXPECT_NEAR(ToHsv(swatch).r, 0.999f, 1e-5f);
  EXPECT_EQ(m.Float("masterTintValue"), 1.0f) << "the value keeps 1.0; only the swatch shows 0.999";
}

TEST_F(TintCouplingTest, EverySpinnerStepOfADragRecolorsTheSwatch) {
  MapWithPanel& m = *edited;
  // Without some strength the swatch would stay grey and no hue could be read back from it.
  UserSetSpinner(m.panel, 1019, 0.8f);
  for (float hue : {0.1f, 0.25f, 0.4f, 0.55f}) {
    UserSetSpinner(m.panel, 1017, hue);
    const huewright::AColor hsv = ToHsv(PanelSwatchColor(m.panel, 1046));
    // The hue has been turned into RGB and back, so it is compared with a tolerance and not
    // exactly.
    EXPECT_NEAR(hsv.r, hue, 1e-5f);
    EXPECT_NEAR(hsv.g, 0.8f, 1e-5f);
    EXPECT_NEAR(hsv.b, 1.0f, 1e-6f) << "the swatch keeps its brightness";
    EXPECT_TRUE(SameColor(m.ColorOf("masterTint"), Shown(m.panel, 1046)));
  }
}

TEST_F(TintCouplingTest, EachRowsSpinnersDriveOnlyThatRowsSwatch) {
  MapWithPanel& m = *edited;
  struct Row {
    int swatch, tintSpinner, strengthSpinner;
    const char* color;
  };
  // Each entry ties a swatch to its own tint spinner, strength spinner and colour parameter. A
  // wrong pairing here would make the test blame the wrong row.
  const std::vector<Row> rows = {{1046, 1017, 1019, "masterTint"},
                                 {1047, 1021, 1023, "lowTint"},
                                 {1048, 1025, 1027, "midTint"},
                                 {1049, 1029, 1031, "highlightTint"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.color);
    std::map<int, AColor> before;
    // The snapshot is taken again for each row, since the rows handled earlier have already
    // changed their swatches.
    for (const Row& other : rows) before[other.swatch] = PanelSwatchColor(m.panel, other.swatch);
    UserSetSpinner(m.panel, row.strengthSpinner, 0.5f);
    UserSetSpinner(m.panel, row.tintSpinner, 2.0f / 3.0f);
    const huewright::AColor hsv = ToHsv(PanelSwatchColor(m.panel, row.swatch));
    EXPECT_NEAR(hsv.r, 2.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(hsv.g, 0.5f, 1e-5f);
    EXPECT_TRUE(SameColor(m.ColorOf(row.color), Shown(m.panel, row.swatch)));
    for (const Row& other : rows) {
      if (other.swatch != row.swatch) {
        EXPECT_TRUE(SameColor(PanelSwatchColor(m.panel, other.swatch), before[other.swatch])) << other.color;
      }
    }
  }
}

TEST_F(TintCouplingTest, HueAndSaturationSpinnersChangeNoSwatch) {
  MapWithPanel& m = *edited;
  // One swatch gets a real colour first, hue 5/12 and strength 2/3. On a plain white swatch, a
  // stray change of hue alone could pass unseen.
  UserPickColor(m.panel, 1047, AColor(0.2f, 0.6f, 0.4f, 1.0f));
  std::map<int, AColor> before;
  for (int swatch : {1046, 1047, 1048, 1049}) before[swatch] = PanelSwatchColor(m.panel, swatch);
  for (int spinner : {1013, 1015, 1037, 1039, 1051, 1053, 1055, 1057}) UserSetSpinner(m.panel, spinner, 0.5f);
  for (int swatch : {1046, 1047, 1048, 1049}) {
    EXPECT_TRUE(SameColor(PanelSwatchColor(m.panel, swatch), before[swatch])) << swatch;
  }
}

TEST_F(TintCouplingTest, PickingASwatchColorSetsTintAndStrength) {
  MapWithPanel& m = *edited;
  UserPickColor(m.panel, 1047, AColor(0.0f, 1.0f, 0.0f, 1.0f));
  // The expected hue comes from the same conversion, which allows exact comparison below. The
  // check against 1/3 pins the conversion itself.
  const float greenHue = HueOf(Color(0.0f, 1.0f, 0.0f));
  EXPECT_NEAR(greenHue, 1.0f / 3.0f, 1e-7f);
  EXPECT_EQ(m.Float("lowTintValue"), greenHue);
  EXPECT_EQ(m.Float("lowTintStrength"), 1.0f);
  EXPECT_EQ(PanelSpinnerValue(m.panel, 1021), greenHue) << "the panel shows the new numbers";
  EXPECT_EQ(PanelSpinnerValue(m.panel, 1023), 1.0f);

  // A grey has no saturation and no hue of its own. Both numbers must drop to 0, and the 1/3 left
  // by the green pick must not survive.
  UserPickColor(m.panel, 1047, AColor(0.4f, 0.4f, 0.4f, 1.0f));
  EXPECT_EQ(m.Float("lowTintValue"), 0.0f);
  EXPECT_EQ(m.Float("lowTintStrength"), 0.0f);

  // The largest channel is blue at 0.6 and the spread is 0.4. Hue is (4 + (0.2 - 0.4) / 0.4) / 6 =
  // 3.5 / 6 = 7/12, and strength is 0.4 / 0.6 = 2/3.
  UserPickColor(m.panel, 1048, AColor(0.2f, 0.4f, 0.6f, 1.0f));
  EXPECT_NEAR(PanelSpinnerValue(m.panel, 1024), 7.0f / 12.0f, 1e-6f);
  EXPECT_NEAR(PanelSpinnerValue(m.panel, 1026), 2.0f / 3.0f, 1e-6f);
  EXPECT_NEAR(m.Float("midTintValue"), 7.0f / 12.0f, 1e-6f);
}

// Watches the block like another part of the host would, and answers a change of the master tint value with the
// report its spinner would send, while the panel is still handling the swatch's colour report.
class SpinnerEcho : public ReferenceMaker {
 public:
  SpinnerEcho(IParamBlock2& block, IParamMap2* panelMap, ParamID watched)
      : block(block), panelMap(panelMap), watched(watched) {
    // Holding the block as a reference is what makes its change messages arrive in
    // NotifyRefChanged.
    ReplaceReference(0, &block, FALSE);
  }
  int NumRefs() override { return 1; }
  RefResult NotifyRefChanged(const Interval&, ReferenceTarget*, PartID&, RefMessage message) override {
    // The message does not say which parameter changed, so the block's last notified id is used to
    // pick out the watched one.
    if (message == REFMSG_CHANGE && block.LastNotifyParamID() == watched) {
      ++echoes;
      // The report is sent from inside the notification, so it reaches the dialog procedure before
      // the pick that caused it has returned.
      panelMap->SendMessageToDlgProc(CC_SPINNER_CHANGE, 1017, 0);
    }
    return REF_SUCCEED;
  }
  int echoes = 0;

 private:
  IParamBlock2& block;
  IParamMap2* panelMap;
  ParamID watched;
};

TEST_F(TintCouplingTest, ASpinnerReportDuringASwatchReportIsIgnored) {
  MapWithPanel& m = *edited;
  const AColor picked(0.2f, 0.6f, 0.4f, 1.0f);
  {
    // The watcher lives only for this one pick, so the spinner edit further down runs without an
    // echo.
    SpinnerEcho echo(m.block(), m.dialog->GetMap(), m.id("masterTintValue"));
    UserPickColor(m.panel, 1046, picked);
    // Zero echoes would mean the test proved nothing, and more than one would mean the echo had
    // caused another change of the value.
    ASSERT_EQ(echo.echoes, 1);
  }
  // A handled echo would have recoloured the swatch from the numbers in the middle of the pick.
  // The exact matches here and below show that the picked colour and its numbers came through
  // whole.
  EXPECT_EQ(m.Float("masterTintValue"), HueOf(picked.ToColor()));
  EXPECT_EQ(m.Float("masterTintStrength"), ToHsv(picked).g);
  EXPECT_TRUE(SameColor(Shown(m.panel, 1046), picked.ToColor())) << "the swatch keeps the picked colour";
  EXPECT_TRUE(SameColor(m.ColorOf("masterTint"), picked.ToColor()));
  // Outside the swatch's report the same spinner report couples again.
  UserSetSpinner(m.panel, 1019, 1.0f);
  EXPECT_NEAR(ToHsv(PanelSwatchColor(m.panel, 1046)).g, 1.0f, 1e-6f);
}

// Runs spinner, pick and spinner on one row. If either direction stayed blocked after finishing
// its report, one of the later steps would leave old values behind.
TEST_F(TintCouplingTest, BothDirectionsWorkAgainAfterEachOther) {
  MapWithPanel& m = *edited;
  UserSetSpinner(m.panel, 1029, 0.5f);
  UserSetSpinner(m.panel, 1031, 0.5f);
  UserPickColor(m.panel, 1049, AColor(0.0f, 0.0f, 1.0f, 1.0f));
  EXPECT_EQ(m.Float("highlightTintValue"), HueOf(Color(0.0f, 0.0f, 1.0f))) << "a pick after a spinner edit still couples";
  EXPECT_EQ(m.Float("highlightTintStrength"), 1.0f);
  UserSetSpinner(m.panel, 1031, 0.25f);
  EXPECT_NEAR(ToHsv(PanelSwatchColor(m.panel, 1049)).g, 0.25f, 1e-6f) << "a spinner edit after a pick still couples";
}

TEST_F(TintCouplingTest, InputSwatchesTouchNoOtherParameter) {
  MapWithPanel& m = *edited;
  for (int swatch : {1040, 1041, 1044}) {
    std::vector<IParamBlock2::StoredValue> before;
    for (int index = 0; index < m.block().NumParams(); ++index) {
      // Copies of the values are kept, not pointers, since the pick below changes the block's own
      // storage.
      before.push_back(*m.block().GetStoredValue(m.block().IndextoID(index)));
    }
    UserPickColor(m.panel, swatch, AColor(0.3f, 0.7f, 0.2f, 1.0f));
    int changed = 0;
    for (int index = 0; index < m.block().NumParams(); ++index) {
      const IParamBlock2::StoredValue& now = *m.block().GetStoredValue(m.block().IndextoID(index));
      const IParamBlock2::StoredValue& was = before[static_cast<std::size_t>(index)];
      if (now.i != was.i || now.f[0] != was.f[0] || now.f[1] != was.f[1] || now.f[2] != was.f[2]) ++changed;
    }
    // Exactly one difference is the picked colour itself. Zero would mean the pick never reached
    // the block.
    EXPECT_EQ(changed, 1) << "swatch " << swatch;
  }
}

TEST_F(TintCouplingTest, EditsOutsideThePanelLeaveTheOtherFormAlone) {
  MapWithPanel& m = *edited;
  const AColor swatchBefore = PanelSwatchColor(m.panel, 1048);
  m.block().SetValue(m.id("midTintValue"), 0, 0.4f);
  AnimateOn();
  // With animate mode on, this write at time 50 tests an animated change as well as the plain one
  // above.
  m.block().SetValue(m.id("midTintStrength"), 50, 0.7f);
  AnimateOff();
  EXPECT_TRUE(SameColor(m.ColorOf("midTint"), Color(1.0f, 1.0f, 1.0f)));
  EXPECT_TRUE(SameColor(PanelSwatchColor(m.panel, 1048), swatchBefore));
  // The spinner does follow the block, so the panel is live, and the unchanged swatch is not just
  // a panel that failed to refresh.
  EXPECT_EQ(PanelSpinnerValue(m.panel, 1025), 0.4f);
}

TEST_F(TintCouplingTest, OpeningAPanelShowsDisagreeingRowsAsStored) {
  HostPtr<Texmap> map = CreateMap();
  ASSERT_NE(map, nullptr);
  IParamBlock2& block = Block(*map);
  // Blue would stand for hue 2/3 and strength 1, so the 0.5 and 0.25 stored next contradict it on
  // purpose. Opening the panel must not settle the conflict in favour of either side.
  block.SetValue(Param(block, "lowTint"), 0, Color(0.0f, 0.0f, 1.0f));
  block.SetValue(Param(block, "lowTintValue"), 0, 0.5f);
  block.SetValue(Param(block, "lowTintStrength"), 0, 0.25f);
  IMtlParams editor;
  ParamDlg* dialog = map->CreateParamDlg(nullptr, &editor);
  ASSERT_NE(dialog, nullptr);
  HWND panel = dynamic_cast<IAutoMParamDlg*>(dialog)->GetMap()->GetHWnd();
  EXPECT_TRUE(SameColor(Shown(panel, 1047), Color(0.0f, 0.0f, 1.0f)));
  EXPECT_EQ(PanelSpinnerValue(panel, 1021), 0.5f);
  EXPECT_EQ(PanelSpinnerValue(panel, 1023), 0.25f);
  EXPECT_TRUE(SameColor(block.GetColor(Param(block, "lowTint")), Color(0.0f, 0.0f, 1.0f)));
  EXPECT_EQ(block.GetFloat(Param(block, "lowTintValue")), 0.5f);
  dialog->DeleteThis();
}

TEST_F(TintCouplingTest, TwoMapsPanelsNeverCross) {
  MapWithPanel& first = *edited;
  MapWithPanel second;
  ASSERT_NE(second.panel, nullptr);
  // If both maps shared one window, the checks below would compare a panel with itself.
  ASSERT_NE(second.panel, first.panel);
  const AColor secondSwatch = PanelSwatchColor(second.panel, 1046);

  UserSetSpinner(first.panel, 1019, 1.0f);
  UserSetSpinner(first.panel, 1017, 0.5f);
  EXPECT_NEAR(ToHsv(PanelSwatchColor(first.panel, 1046)).r, 0.5f, 1e-6f);
  EXPECT_TRUE(SameColor(PanelSwatchColor(second.panel, 1046), secondSwatch));
  EXPECT_TRUE(SameColor(second.ColorOf("masterTint"), Color(1.0f, 1.0f, 1.0f)));
  EXPECT_EQ(second.Float("masterTintStrength"), 0.0f);

  // The same separation is now tried the other way round, with a pick in the second panel while
  // the first keeps hue 0.5 and strength 1.
  UserPickColor(second.panel, 1046, AColor(0.0f, 1.0f, 0.0f, 1.0f));
  EXPECT_EQ(second.Float("masterTintValue"), HueOf(Color(0.0f, 1.0f, 0.0f)));
  EXPECT_EQ(first.Float("masterTintValue"), 0.5f);
  EXPECT_EQ(first.Float("masterTintStrength"), 1.0f);
  EXPECT_NEAR(ToHsv(PanelSwatchColor(first.panel, 1046)).r, 0.5f, 1e-6f);
}

}  // namespace
}  // namespace plugin_test

namespace plugin_test {
namespace {

using DialogProcedureTest = PluginTest;

// The panel's procedure on a block that no map owns, and after that block is gone: it couples nothing.
TEST_F(DialogProcedureTest, IgnoresPanelsWithoutAMapOrWithoutABlock) {
  ParamBlockDesc2* desc = PrismelDesc()->GetParamBlockDesc(0);
  ASSERT_NE(desc, nullptr);
  // The null owner gives a complete block that belongs to no map, which is the case the dialog
  // procedure has to recognise.
  IParamBlock2* block = CreateParameterBlock2(desc, nullptr);
  ASSERT_NE(block, nullptr);
  IMtlParams editor;
  IParamMap2* map = CreateCPParamMap2(block, &editor, PrismelDesc()->HInstance(), 1041, desc->dlgProc);
  ASSERT_NE(map, nullptr);
  HWND panel = map->GetHWnd();
  const Color before = Shown(panel, 1046);
  UserSetSpinner(panel, 1019, 1.0f);
  UserSetSpinner(panel, 1017, 0.5f);
  EXPECT_EQ(block->GetFloat(block->FindParamByName("masterTintValue")), 0.5f) << "the binding still works";
  EXPECT_TRUE(SameColor(Shown(panel, 1046), before)) << "no map, no coupling";

  // The block is destroyed while its panel is still open, so the map must report a null block and
  // the two messages below must return 0 without using it.
  block->DeleteThis();
  ASSERT_EQ(map->GetParamBlock(), nullptr);
  EXPECT_EQ(map->SendMessageToDlgProc(CC_SPINNER_CHANGE, 1017, 0), 0);
  EXPECT_EQ(map->SendMessageToDlgProc(CC_COLOR_CHANGE, 1046, 0), 0);
  // This panel was created directly and not through a dialog, so the test has to destroy it
  // itself.
  DestroyCPParamMap2(map);
}

}  // namespace
}  // namespace plugin_test
