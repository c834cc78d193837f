// The parameter block as scenes, scripts and the panel know it: the description the module registers.

#include <set>
#include <string>
#include <vector>

#include "sdk/custom_controls.h"
#include "sdk/panel_user_edits.h"
#include "sdk/param_map.h"
#include "tests/plugin/plugin_support.h"

namespace plugin_test {
namespace {

// Reads a text through the module's own instance. For a missing ID it returns a marker naming that
// ID, so the failed comparison says which string is absent. Texts longer than 255 characters would
// be cut off.
std::string ModuleText(int stringId) {
  char buffer[256];
  const int length = LoadStringA(PrismelDesc()->HInstance(), static_cast<UINT>(stringId), buffer, 256);
  return length > 0 ? std::string(buffer) : std::string("<missing string ") + std::to_string(stringId) + ">";
}

class ParamBlockTest : public PluginTest {
 protected:
  // The base set-up runs first because the descriptor comes from the loaded module. The assertions
  // make sure there is exactly one block description, so the tests can use it without checking
  // again.
  void SetUp() override {
    PluginTest::SetUp();
    ASSERT_EQ(PrismelDesc()->NumParamBlockDescs(), 1);
    desc = PrismelDesc()->GetParamBlockDesc(0);
    ASSERT_NE(desc, nullptr);
  }
  ParamBlockDesc2* desc = nullptr;
};

// Fixed values that scenes and scripts depend on. The flags are compared as a plain number, so a
// changed constant is noticed too.
TEST_F(ParamBlockTest, BlockDescription) {
  EXPECT_EQ(desc->ID, 0);
  EXPECT_STREQ(desc->internalName, "parameters");
  EXPECT_EQ(desc->localNameStringId, 0);
  EXPECT_EQ(desc->cd, PrismelDesc());
  EXPECT_EQ(desc->flags, 6);
  // The block is reference 1 of the map, the same number under which the map itself answers with
  // it.
  EXPECT_EQ(desc->refNumber, 1);
  EXPECT_EQ(desc->dialogTemplateId, 1041);
  // The description holds only a string ID, so the title is looked up in the module before it is
  // compared.
  EXPECT_EQ(ModuleText(desc->rolloutTitleStringId), "Huewright Parameters 0.81b");
  EXPECT_EQ(desc->filterMask, 0);
  EXPECT_EQ(desc->rollupFlags, 0);
  EXPECT_NE(desc->dlgProc, nullptr);
  EXPECT_EQ(PrismelDesc()->GetParamBlockDescByID(0), desc);
}

// A coarser division than the host's types: with the animatable mark it is enough to work out a
// parameter's type and flags.
enum Kind { kColor, kMap, kBool, kList, kFloat, kReference };

// One row of the expected table. The animatable mark is not consulted for maps and the output,
// whose flags follow from their kind, and the accessor mark says whether a change passes through
// the shared accessor.
struct Expected {
  ParamID id;
  const char* name;
  Kind kind;
  bool animatable;
  const char* displayName;
  bool accessor;
};

// Block order, as scenes store it and scripts enumerate it.
const std::vector<Expected> kBlockOrder = {
    {0, "color1", kColor, true, "Color 1", false},
    {1, "color2", kColor, true, "Color 2", false},
    {2, "color3", kColor, true, "Color 3", false},
    {3, "map1", kMap, false, "Map 1", false},
    {4, "map2", kMap, false, "Map 2", false},
    {5, "map3", kMap, false, "Map 3", false},
    {6, "map1Enabled", kBool, false, "Map 1 Enable", false},
    {7, "map2Enabled", kBool, false, "Map 2 Enable", false},
    {8, "map3Enabled", kBool, false, "Map 3 Enable", false},
    {9, "redOperation", kList, false, "SubID2", true},
    {10, "greenOperation", kList, false, "SubID3", true},
    {11, "blueOperation", kList, false, "SubID4", true},
    {12, "alphaOperation", kList, false, "SubID5", true},
    {13, "globalOperation", kList, false, "SubID6", true},
    {14, "blend", kFloat, true, "BlendValue", false},
    {16, "revertWorkMode", kBool, false, "Revert Working Mode", false},
    {15, "output", kReference, false, "Output", false},
    {17, "redSource", kList, false, "SubID7", true},
    {18, "greenSource", kList, false, "SubID8", true},
    {19, "blueSource", kList, false, "SubID9", true},
    {20, "alphaSource", kList, false, "SubID10", true},
    {21, "hueOffsetMaster", kFloat, true, "HueOffset", false},
    {22, "satMultMaster", kFloat, true, "SaturationMultiplier", false},
    {23, "masterTint", kColor, false, "Master Tint", true},
    {24, "masterTintValue", kFloat, true, "TintMasterValue", true},
    {25, "masterTintStrength", kFloat, true, "TintMasterStrength", true},
    {26, "lowTint", kColor, false, "TintLowClr", true},
    {27, "lowTintValue", kFloat, true, "TintLowValue", true},
    {28, "lowTintStrength", kFloat, true, "TintLowStrength", true},
    {35, "lowHueValue", kFloat, true, "TintLowHue", true},
    {36, "lowSatValue", kFloat, true, "TintLowSaturation", true},
    {29, "midTint", kColor, false, "TintMidtonesClr", true},
    {30, "midTintValue", kFloat, true, "TintMidtonesValue", true},
    {31, "midTintStrength", kFloat, true, "TintMidtonesStrength", true},
    {37, "midHueValue", kFloat, true, "TintMidtonesHue", true},
    {38, "midSatValue", kFloat, true, "TintMidtonesSaturation", true},
    {32, "highlightTint", kColor, false, "TintHighlightClr", true},
    {33, "highlightTintValue", kFloat, true, "TintHighlightValue", true},
    {34, "highlightTintStrength", kFloat, true, "TintHighlightStrength", true},
    {39, "highlightHueValue", kFloat, true, "TintHighlightHue", true},
    {40, "highlightSatValue", kFloat, true, "TintHighlightSaturation", true},
    {41, "inputLow", kFloat, true, "InputLow", true},
    {42, "inputGamma", kFloat, true, "InputMid", true},
    {43, "inputHigh", kFloat, true, "InputHigh", true},
    {44, "outputLow", kFloat, true, "OutputLow", true},
    {45, "outputHigh", kFloat, true, "OutputHigh", true},
    {46, "lowRangeExp", kFloat, true, "ShadowRangeExponent", true},
    {47, "highRangeExp", kFloat, true, "HighlightRangeExponent", true},
    {48, "lowRangeBaseline", kFloat, true, "ShadowRangeBaseline", true},
    {49, "highRangeBaseline", kFloat, true, "HighlightRangeBaseline", true},
};

// No kind leads to TYPE_POINT3. A kind added without a case here would reach that last return and
// fail the type comparison instead of passing by chance.
ParamType2 TypeOf(Kind kind) {
  switch (kind) {
    case kColor: return TYPE_RGBA;
    case kMap: return TYPE_TEXMAP;
    case kBool: return TYPE_BOOL;
    case kList: return TYPE_INT;
    case kFloat: return TYPE_FLOAT;
    case kReference: return TYPE_REFTARG;
  }
  return TYPE_POINT3;
}

// Walks the description and the table side by side. Position and ID are checked separately,
// because they part from index 15 on: ID 16 comes there, before ID 15.
TEST_F(ParamBlockTest, ParametersInBlockOrderWithNamesTypesFlagsAndAccessor) {
  // Both counts are asserted before the loop, so indexing either list up to 49 stays in range.
  ASSERT_EQ(desc->Count(), 50);
  ASSERT_EQ(kBlockOrder.size(), 50u);
  PBAccessor* sharedAccessor = nullptr;
  std::set<std::string> displayNames;
  for (int index = 0; index < 50; ++index) {
    const Expected& expected = kBlockOrder[static_cast<std::size_t>(index)];
    const ParamDef& def = desc->GetParamDefByIndex(index);
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(def.id, expected.id);
    EXPECT_STREQ(def.internalName, expected.name);
    // A lookup by name gives a single ID, so if two parameters shared a name, at least one of the
    // two rows would fail here.
    EXPECT_EQ(desc->NameToID(expected.name), expected.id) << "internal names must be unique";
    EXPECT_EQ(desc->IDtoIndex(expected.id), index);
    EXPECT_EQ(def.type, TypeOf(expected.kind));
    // Three outcomes: map1 and output belong to the owner's references, blend is animatable, and
    // redOperation has no flag at all.
    const int expectedFlags =
        expected.kind == kMap || expected.kind == kReference ? P_OWNERS_REF : (expected.animatable ? P_ANIMATABLE : 0);
    EXPECT_EQ(def.flags, expectedFlags);
    EXPECT_EQ(ModuleText(def.localNameStringId), expected.displayName);
    // Inserting into a set reports false when the text is already there, which is how a repeated
    // display name is found.
    EXPECT_TRUE(displayNames.insert(ModuleText(def.localNameStringId)).second) << "display name used twice";
    EXPECT_EQ(def.accessor != nullptr, expected.accessor);
    if (def.accessor != nullptr) {
      // The first accessor met becomes the one that all later ones are compared with, so the test
      // needs no other access to it.
      if (sharedAccessor == nullptr) sharedAccessor = def.accessor;
      EXPECT_EQ(def.accessor, sharedAccessor) << "one accessor instance serves every marked parameter";
    }
  }
}

// The description and the map must agree on these numbers, since a value set in the block is
// stored in the map under them. Sub-map slot n is reference n + 2.
TEST_F(ParamBlockTest, OwnersReferencesNameTheMapsReferencesAndSubMapSlots) {
  struct Owned {
    const char* name;
    int refNumber;
    int subTexmapNumber;
  };
  // The output is a reference but not a sub-map, so its slot number is -1.
  for (const Owned& owned : {Owned{"map1", 2, 0}, Owned{"map2", 3, 1}, Owned{"map3", 4, 2}, Owned{"output", 0, -1}}) {
    SCOPED_TRACE(owned.name);
    const ParamDef* def = desc->GetParamDef(desc->NameToID(owned.name));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->refNumber, owned.refNumber);
    EXPECT_EQ(def->subTexmapNumber, owned.subTexmapNumber);
  }
  for (int index = 0; index < desc->Count(); ++index) {
    const ParamDef& def = desc->GetParamDefByIndex(index);
    // Parameters kept in the block itself must not claim one of the map's references, and -1 says
    // that they have none.
    if ((def.flags & P_OWNERS_REF) == 0) {
      EXPECT_EQ(def.refNumber, -1) << def.internalName;
    }
  }
}

TEST_F(ParamBlockTest, FreshBlockHoldsTheDefaults) {
  // Created without an owner, so no map has written its starting colours over the values and the
  // description's own defaults can be read.
  HostPtr<IParamBlock2> block(CreateParameterBlock2(desc, nullptr));
  ASSERT_NE(block, nullptr);
  struct IntDefault {
    const char* name;
    int value;
  };
  // The first element names its type and the others take theirs from it, so keep the type name in
  // front when the list is reordered.
  for (const IntDefault& d : {IntDefault{"redOperation", 1}, {"greenOperation", 2}, {"blueOperation", 3},
                              {"alphaOperation", 0}, {"globalOperation", 0}, {"redSource", 0}, {"greenSource", 0},
                              {"blueSource", 0}, {"alphaSource", 0}, {"map1Enabled", 1}, {"map2Enabled", 1},
                              {"map3Enabled", 1}, {"revertWorkMode", 1}}) {
    // The defaults are item numbers in the lists: 1, 2 and 3 are Red, Green and Blue, so those
    // channels take themselves, and 0 for alpha leaves the background through.
    EXPECT_EQ(block->GetInt(Param(*block, d.name)), d.value) << d.name;
  }
  struct FloatDefault {
    const char* name;
    float value;
  };
  // Together these defaults add no tint and no hue shift, multiply saturation by 1 and map levels
  // from 0 to 1 onto 0 to 1.
  for (const FloatDefault& d :
       {FloatDefault{"blend", 1.0f}, {"hueOffsetMaster", 0.0f}, {"satMultMaster", 1.0f}, {"masterTintValue", 0.0f},
        {"masterTintStrength", 0.0f}, {"lowTintValue", 0.0f}, {"lowTintStrength", 0.0f}, {"lowHueValue", 0.0f},
        {"lowSatValue", 1.0f}, {"midTintValue", 0.0f}, {"midTintStrength", 0.0f}, {"midHueValue", 0.0f},
        {"midSatValue", 1.0f}, {"highlightTintValue", 0.0f}, {"highlightTintStrength", 0.0f},
        {"highlightHueValue", 0.0f}, {"highlightSatValue", 1.0f}, {"inputLow", 0.0f}, {"inputGamma", 1.0f},
        {"inputHigh", 1.0f}, {"outputLow", 0.0f}, {"outputHigh", 1.0f}, {"lowRangeExp", 1.0f},
        {"highRangeExp", 1.0f}, {"lowRangeBaseline", 0.5f}, {"highRangeBaseline", 0.5f}}) {
    EXPECT_EQ(block->GetFloat(Param(*block, d.name)), d.value) << d.name;
  }
  // Before a map writes its starting colours.
  EXPECT_TRUE(SameColor(block->GetColor(Param(*block, "color1")), Color(0.0f, 0.0f, 0.0f)));
  EXPECT_TRUE(SameColor(block->GetColor(Param(*block, "color2")), Color(0.5f, 0.5f, 0.5f)));
  EXPECT_TRUE(SameColor(block->GetColor(Param(*block, "color3")), Color(0.5f, 0.5f, 0.5f)));
  for (const char* tint : {"masterTint", "lowTint", "midTint", "highlightTint"}) {
    EXPECT_TRUE(SameColor(block->GetColor(Param(*block, tint)), Color(0.0f, 0.0f, 0.0f))) << tint;
  }
}

// Takes samples of each group of numbers, not every parameter. Exact comparison works because the
// limits are stored as floats and not calculated.
TEST_F(ParamBlockTest, RangesOfTheNumbers) {
  struct Range {
    const char* name;
    float low, high;
  };
  for (const Range& r : {Range{"blend", 0.0f, 1.0f}, {"hueOffsetMaster", -1.0f, 1.0f}, {"satMultMaster", 0.0f, 100.0f},
                         {"masterTintValue", 0.0f, 1.0f}, {"midTintStrength", 0.0f, 1.0f},
                         {"lowHueValue", -1.0f, 1.0f}, {"midSatValue", 0.0f, 100.0f}, {"inputLow", 0.0f, 1.0f},
                         {"inputGamma", 0.01f, 32.0f}, {"outputHigh", 0.0f, 1.0f}, {"lowRangeExp", 0.01f, 10.0f},
                         {"highRangeExp", 0.01f, 10.0f}, {"lowRangeBaseline", 0.01f, 0.99f},
                         {"highRangeBaseline", 0.01f, 0.99f}}) {
    // An unknown name would give no definition, and the assertion below then stops with the name
    // printed.
    const ParamDef* def = desc->GetParamDef(desc->NameToID(r.name));
    ASSERT_NE(def, nullptr) << r.name;
    EXPECT_TRUE(def->hasRange) << r.name;
    // Gamma and the range exponents start at 0.01, which keeps them above zero, and the baselines
    // stay within 0.01 to 0.99, clear of both ends.
    EXPECT_EQ(def->rangeLowFloat, r.low) << r.name;
    EXPECT_EQ(def->rangeHighFloat, r.high) << r.name;
  }
  struct IntRange {
    const char* name;
    int high;
  };
  // The upper limit is the last item number of the matching list: 12 operations end at 11, 9
  // global operations at 8 and 3 sources at 2. A new list item needs a new limit as well.
  for (const IntRange& r : {IntRange{"redOperation", 11}, {"alphaOperation", 11}, {"globalOperation", 8},
                            {"redSource", 2}, {"alphaSource", 2}}) {
    const ParamDef* def = desc->GetParamDef(desc->NameToID(r.name));
    ASSERT_NE(def, nullptr) << r.name;
    EXPECT_TRUE(def->hasRange);
    EXPECT_EQ(def->rangeLowInt, 0) << r.name;
    EXPECT_EQ(def->rangeHighInt, r.high) << r.name;
  }
}

// The panel opened on a fresh map, closed at the end of the test.
class PanelTest : public ParamBlockTest {
 protected:
  // The steps build on each other: module, map, dialog, then the window of the parameter map. Each
  // is asserted before the next one uses it.
  void SetUp() override {
    ParamBlockTest::SetUp();
    map = CreateMap();
    ASSERT_NE(map, nullptr);
    IMtlParams editor;
    // Stored in the member before it is checked, so that TearDown can still close the dialog if a
    // later assertion ends the set-up early.
    dialog = map->CreateParamDlg(nullptr, &editor);
    auto* master = dynamic_cast<IAutoMParamDlg*>(dialog);
    ASSERT_NE(master, nullptr);
    ASSERT_NE(master->GetMap(), nullptr);
    panel = master->GetMap()->GetHWnd();
    ASSERT_NE(panel, nullptr);
  }
  // Closes the dialog while its map still exists, then lets the map go, and leaves the base
  // clean-up for last because both came from the module it loaded. The null check covers a set-up
  // that stopped before the dialog.
  void TearDown() override {
    if (dialog != nullptr) dialog->DeleteThis();
    map.reset();
    ParamBlockTest::TearDown();
  }
  HostPtr<Texmap> map;
  ParamDlg* dialog = nullptr;
  HWND panel = nullptr;
};

// The description and the dialog template are tied together only by control numbers. This checks
// for each parameter that the numbers exist in the template and lead to controls of the right
// window class.
TEST_F(PanelTest, EveryControlOfTheDescriptionExistsInTheTemplateWithItsKind) {
  for (int index = 0; index < desc->Count(); ++index) {
    const ParamDef& def = desc->GetParamDefByIndex(index);
    SCOPED_TRACE(def.internalName);
    std::vector<std::string> classes;
    switch (def.controlType) {
      case TYPE_COLORSWATCH: classes = {kColorSwatchClass}; break;
      case TYPE_TEXMAPBUTTON: classes = {kCustButtonClass}; break;
      case TYPE_SINGLECHEKBOX: classes = {kButtonClass}; break;
      case TYPE_INTLISTBOX: classes = {kComboBoxClass}; break;
      case TYPE_SPINNER:
        // A spinner parameter has two controls, listed in this order: the edit field first, then
        // the arrows.
        classes = {kCustEditClass, kSpinnerClass};
        EXPECT_EQ(def.editType, EDITTYPE_FLOAT);
        EXPECT_EQ(def.spinnerScale, 0.01f);
        break;
      // The output has no control in the rollout. The list of classes stays empty, so the size
      // check below demands that it names no control number either.
      case TYPE_NO_CONTROL: EXPECT_STREQ(def.internalName, "output"); break;
      default: ADD_FAILURE() << "unexpected control type " << def.controlType;
    }
    // Asserted before the loop, which uses one index for both lists.
    ASSERT_EQ(def.controlIds.size(), classes.size());
    for (std::size_t i = 0; i < classes.size(); ++i) {
      HWND control = GetDlgItem(panel, def.controlIds[i]);
      ASSERT_NE(control, nullptr) << "control " << def.controlIds[i];
      // Control numbers are easily swapped, and a wrong one could still exist in the template. The
      // window class tells, for example, a checkbox from a list.
      EXPECT_EQ(control->className, classes[i]) << "control " << def.controlIds[i];
    }
  }
}

// The block stores the position of the chosen item, so the order is part of the scene format.
// Moving an item would change the meaning of maps already saved.
TEST_F(PanelTest, ListsOfferTheirItemsInStoredOrder) {
  const std::vector<std::string> operations = {
      "Do Nothing (Pass Through BG)", "Red", "Green", "Blue", "Alpha", "Black (0)", "White (1.0)",
      "Mid Grey (0.5)", "Hue", "Luminance (from HLS)", "Value (from HSV)", "Saturation"};
  const std::vector<std::string> globals = {"Copy (Replace)", "Screen", "Add", "Multiply", "Subtract",
                                            "Invert + Copy", "Divide", "HLS Working Mode", "HSV Working Mode"};
  const std::vector<std::string> sources = {"BG", "FG", "FG (B)"};
  // Points at one of the three lists above instead of copying it, as several controls offer the
  // same items.
  struct List {
    int combo;
    const std::vector<std::string>* items;
  };
  // Four operation lists, one global list and four source lists. The numbers are not all
  // consecutive: the sources go from 1005 on to 1009.
  for (const List& list : {List{1000, &operations}, {1001, &operations}, {1002, &operations}, {1003, &operations},
                           {1004, &globals}, {1005, &sources}, {1009, &sources}, {1010, &sources},
                           {1011, &sources}}) {
    SCOPED_TRACE(list.combo);
    // A wrong count stops here, before any item is asked for that may not exist.
    ASSERT_EQ(PanelListItemCount(panel, list.combo), static_cast<int>(list.items->size()));
    for (std::size_t i = 0; i < list.items->size(); ++i) {
      EXPECT_EQ(PanelListItemText(panel, list.combo, static_cast<int>(i)), (*list.items)[i]);
    }
  }
  // Chooses as a user would. Item 7, HLS Working Mode, must reach the block as 7, which shows that
  // the list position is stored without an offset.
  UserChooseListItem(panel, 1004, 7);
  EXPECT_EQ(Block(*map).GetInt(Param(Block(*map), "globalOperation")), 7);
}

// Goes through the panel because that is where a user can enter a value outside the limits. The
// value is brought to the nearest limit, not refused.
TEST_F(PanelTest, SpinnersKeepGammaAndBaselinesInsideTheirRanges) {
  IParamBlock2& block = Block(*map);
  // 0.001 lies below the lowest gamma and becomes 0.01. In the same way the baselines below turn 0
  // into 0.01 and 1 into 0.99.
  UserSetSpinner(panel, 1035, 0.001f);
  EXPECT_EQ(block.GetFloat(Param(block, "inputGamma")), 0.01f);
  UserSetSpinner(panel, 1070, 0.0f);
  EXPECT_EQ(block.GetFloat(Param(block, "lowRangeBaseline")), 0.01f);
  UserSetSpinner(panel, 1072, 1.0f);
  EXPECT_EQ(block.GetFloat(Param(block, "highRangeBaseline")), 0.99f);
}

}  // namespace
}  // namespace plugin_test
