/*
 * Supplies a complete map class that tests can create, edit in a panel, shade, save, load and
 * clone. Plugin() builds and registers the shared descriptor, parameter description and resource
 * section on its first call, and constructing a TestMap triggers that call. Parameter changes
 * return to the map as notifications, which it counts and passes on as panel refreshes. The
 * recording accessor and dialog procedure belong to the one static TestPlugin, so their logs are
 * shared by all TestMap objects and carry over from one test to the next.
 */
#pragma once
// A small generic plug-in map for the sdk tests: a class descriptor, a parameter-block description with every
// kind of parameter and control, an accessor and a dialog procedure that record what reaches them, and a
// hand-made resource section registered as the class's module.

#include <string>
#include <vector>

#include "sdk/class_desc.h"
#include "sdk/class_directory.h"
#include "sdk/param_block.h"
#include "sdk/param_map.h"
#include "sdk/resource_section.h"
#include "sdk/scene_io.h"
#include "sdk/texmap.h"

namespace sdktest {

// These ids join the parameter definitions to the accessor, the dialog procedure and the map's own
// reads. The reference numbers noted below must agree with TestMap::GetReference.
enum : ParamID {
  kStrength = 0,  // float, animatable, range 0..1, spinner 2001/2002, accessor
  kTint = 1,      // colour, animatable, swatch 2003
  kMode = 2,      // int 0..2, list 2004, accessor (clamps to the list)
  kEnabled = 3,   // bool, check box 2005
  kMapA = 4,      // map, the owner's reference 2, button 2006
  kMapB = 5,      // map, the owner's reference 3, button 2007
  kOutput = 6,    // the owner's reference 0 (texture output), no control
  kCount = 7,     // int 0..10, spinner 2008/2009
  kSpare = 8,     // map held by the block itself, no control
};

// An id has to match in two places, the dialog items that create the control and the controlIds of
// the parameter that drives it.
enum : int {
  kDialogId = 500,
  kStrengthEdit = 2001,
  kStrengthSpinner = 2002,
  kTintSwatch = 2003,
  kModeCombo = 2004,
  kEnabledCheck = 2005,
  kMapAButton = 2006,
  kMapBButton = 2007,
  kCountEdit = 2008,
  kCountSpinner = 2009,
  kLooseSpinner = 2010,  // a spinner no parameter is bound to
};

// TestMap::Save writes the first chunk around the base class data and the second around saveTag,
// and Load tells them apart by these ids.
constexpr USHORT kTestMapChunk = 0x4000;
constexpr USHORT kTestMapTagChunk = 0x4001;

// What the accessor saw, in order.
struct AccessorCall {
  bool isSet;
  ParamID id;
  int intValue;
  float floatValue;
};

// Logs each call before altering the value, so the log holds what came in and not what was passed
// on. A mode of 7 is logged as 7 and leaves as 2, and -1 leaves as 0.
class RecordingAccessor : public PBAccessor {
 public:
  void Get(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t, Interval& valid) override {
    (void)owner;
    (void)tabIndex;
    (void)t;
    (void)valid;
    // The float is logged for kStrength only, and every other parameter gets 0 in that field.
    calls.push_back({false, id, v.i, id == kStrength ? v.f : 0.0f});
    if (id == kMode) v.i = Clamp(v.i);
  }
  void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) override {
    (void)owner;
    (void)tabIndex;
    (void)t;
    calls.push_back({true, id, v.i, id == kStrength ? v.f : 0.0f});
    if (id == kMode) v.i = Clamp(v.i);
  }
  static int Clamp(int i) { return i < 0 ? 0 : (i > 2 ? 2 : i); }
  std::vector<AccessorCall> calls;
};

struct PanelMessage {
  UINT msg;
  int control;
  IParamMap2* map;
  HWND window;
  Color tintWhenSent;  // the tint parameter at the moment the message arrived
  float strengthWhenSent;
};

// Logs every panel message with the tint and strength as they stood on arrival, which lets a test
// tell whether a value was stored before or after its message was sent.
class RecordingDlgProc : public ParamMap2UserDlgProc {
 public:
  INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
    (void)t;
    (void)lParam;
    // The block can be null, and the message is then logged with a default colour and a strength
    // of 0.
    IParamBlock2* block = map->GetParamBlock();
    messages.push_back({msg, static_cast<int>(LOWORD(wParam)), map, hWnd,
                        block != nullptr ? block->GetColor(kTint, map->GetTime()) : Color(),
                        block != nullptr ? block->GetFloat(kStrength, map->GetTime()) : 0.0f});
    // The hook runs after the message is logged, so messages it causes in turn appear later in the
    // list.
    if (onMessage) onMessage(map, hWnd, msg, static_cast<int>(LOWORD(wParam)));
    return 0;
  }
  // Only counts the request. The object is a member of the static TestPlugin, so deleting it here
  // would free memory that was never allocated on its own.
  void DeleteThis() override { ++deleteCalls; }
  int Count(UINT msg) const {
    int n = 0;
    for (const PanelMessage& m : messages) n += m.msg == msg ? 1 : 0;
    return n;
  }
  std::vector<PanelMessage> messages;
  int deleteCalls = 0;
  // A plain function pointer cannot carry captured state, so a hook has to reach its data through
  // its arguments or through statics. Null means no hook.
  void (*onMessage)(IParamMap2*, HWND, UINT, int) = nullptr;
};

class TestMapClassDesc;

// Plugin() fills this with a positional brace list, so the order of the fields matters. desc and
// instance start out null and are set during registration.
struct TestPlugin {
  TestMapClassDesc* cd;
  RecordingAccessor accessor;
  RecordingDlgProc dlgProc;
  ParamBlockDesc2* desc;
  HINSTANCE instance;
};

// Declared ahead of its definition because TestMapClassDesc::HInstance needs it first.
TestPlugin& Plugin();

// Holds four references: 0 is the texture output, 1 the parameter block, and 2 and 3 the sub-maps.
// The block description and the refNumber fields in TestParamDefs repeat these numbers, so they
// must change together.
class TestMap : public Texmap {
 public:
  static constexpr int kNumRefs = 4;
  TextureOutput* texout = nullptr;
  IParamBlock2* pblock = nullptr;
  Texmap* subMaps[2] = {nullptr, nullptr};
  int saveTag = 0;
  int changeMessages = 0;
  int deleteThisCalls = 0;

  TestMap();

  Class_ID ClassID() override { return Class_ID(0x51e57001UL, 0x0000a11bUL); }
  void GetClassName(MSTR& name) override { name = "TestMap"; }
  void DeleteThis() override {
    ++deleteThisCalls;
    delete this;
  }

  int NumRefs() override { return kNumRefs; }
  ReferenceTarget* GetReference(int i) override {
    switch (i) {
      case 0: return texout;
      case 1: return pblock;
      case 2: return subMaps[0];
      case 3: return subMaps[1];
      default: return nullptr;
    }
  }
  // A target of the wrong type is stored as null, because the dynamic_cast fails for it.
  void SetReference(int i, ReferenceTarget* target) override {
    switch (i) {
      case 0: texout = dynamic_cast<TextureOutput*>(target); break;
      case 1: pblock = dynamic_cast<IParamBlock2*>(target); break;
      case 2: subMaps[0] = dynamic_cast<Texmap*>(target); break;
      case 3: subMaps[1] = dynamic_cast<Texmap*>(target); break;
      default: break;
    }
  }
  RefResult NotifyRefChanged(const Interval&, ReferenceTarget* target, PartID&, RefMessage message) override;

  int NumSubTexmaps() override { return 2; }
  Texmap* GetSubTexmap(int i) override { return subMaps[i]; }
  // Goes through ReplaceReference and not a plain assignment, so the map is also registered to
  // hear of the sub-map's changes. Sub-map 0 is reference 2 and sub-map 1 is reference 3.
  void SetSubTexmap(int i, Texmap* map) override { ReplaceReference(2 + i, map); }

  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int) override { return pblock; }
  IParamBlock2* GetParamBlockByID(BlockID id) override { return pblock != nullptr && pblock->ID() == id ? pblock : nullptr; }

  AColor EvalColor(ShadeContext& sc) override {
    // The first sub-map replaces the tint entirely when present, and the second takes no part in
    // the colour.
    if (subMaps[0] != nullptr) return texout->Filter(subMaps[0]->EvalColor(sc));
    // The tint is read from the block at the shading time, so a change shows without an Update in
    // between.
    return texout->Filter(AColor(pblock->GetColor(kTint, sc.CurTime()), 1.0f));
  }

  ParamDlg* CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) override;
  IOResult Save(ISave* isave) override {
    isave->BeginChunk(kTestMapChunk);
    const IOResult header = MtlBase::Save(isave);
    // The chunk is closed before the result is examined, so an error still leaves the chunks
    // balanced.
    isave->EndChunk();
    if (header != IO_OK) return header;
    isave->BeginChunk(kTestMapTagChunk);
    const IOResult result = isave->WriteInt32(saveTag);
    isave->EndChunk();
    return result;
  }
  IOResult Load(ILoad* iload) override {
    // Reads chunks until the end marker, in whatever order they come. A chunk with an unknown id
    // is closed with its content unread, and loading goes on.
    for (;;) {
      const IOResult opened = iload->OpenChunk();
      if (opened == IO_END) return IO_OK;
      if (opened != IO_OK) return opened;
      IOResult result = IO_OK;
      if (iload->CurChunkID() == kTestMapChunk) result = MtlBase::Load(iload);
      if (iload->CurChunkID() == kTestMapTagChunk) {
        std::int32_t tag = 0;
        result = iload->ReadInt32(tag);
        saveTag = tag;
      }
      iload->CloseChunk();
      if (result != IO_OK) return result;
    }
  }
  ReferenceTarget* Clone(RemapDir& remap) override;
};

class TestMapClassDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return 1; }
  // A void pointer keeps no type, so the object is first converted to Animatable, the base the
  // caller has to cast back to.
  void* Create(BOOL) override { return static_cast<Animatable*>(new TestMap()); }
  const MCHAR* ClassName() override { return "TestMap"; }
  SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
  // The same id as TestMap::ClassID returns, and the two have to stay equal.
  Class_ID ClassID() override { return Class_ID(0x51e57001UL, 0x0000a11bUL); }
  const MCHAR* Category() override { return "Tests"; }
  const MCHAR* InternalName() override { return "TestMap"; }
  HINSTANCE HInstance() override { return Plugin().instance; }
};

// Entries 11 to 13 are the items of the mode list, and 10 is passed to the block description.
inline const ResourceString kStrings[] = {
    {10, "Test Parameters"}, {11, "Low"}, {12, "Mid"}, {13, "High"},
};

// The last spinner is named by no parameter, which lets tests send reports from a control that has
// no binding.
inline const DialogItemResource kDialogItems[] = {
    {-1, "Static", "Strength:", 0x50020002UL, 4, 4, 30, 8},
    {kStrengthEdit, "CustEdit", "", 0x50010000UL, 40, 4, 22, 10},
    {kStrengthSpinner, "SpinnerControl", "", 0x50000000UL, 63, 4, 7, 10},
    {kTintSwatch, "ColorSwatch", "", 0x50000000UL, 80, 4, 22, 14},
    {kModeCombo, "ComboBox", "", 0x50210003UL, 4, 20, 60, 80},
    {kEnabledCheck, "Button", "", 0x50010003UL, 70, 20, 8, 8},
    {kMapAButton, "CustButton", "Custom1", 0x50010000UL, 4, 36, 90, 12},
    {kMapBButton, "CustButton", "Custom1", 0x50010000UL, 4, 50, 90, 12},
    {kCountEdit, "CustEdit", "", 0x50010000UL, 4, 64, 22, 10},
    {kCountSpinner, "SpinnerControl", "", 0x50000000UL, 27, 64, 7, 10},
    {kLooseSpinner, "SpinnerControl", "", 0x50000000UL, 40, 64, 7, 10},
};

inline const DialogResource kDialogs[] = {
    {kDialogId, 0x50000040UL, 0, 0, 120, 80, "MS Sans Serif", 8, "", kDialogItems,
     static_cast<int>(sizeof kDialogItems / sizeof kDialogItems[0])},
};

// The final 1 is the number of dialogs. Unlike the string count it is not computed, so it must be
// raised if kDialogs grows.
inline const ResourceSection kSection = {kStrings, static_cast<int>(sizeof kStrings / sizeof kStrings[0]), kDialogs, 1};

// Only strength and mode receive the accessor, so reads and writes of the other parameters never
// reach its log.
inline std::vector<ParamDef> TestParamDefs(PBAccessor* accessor) {
  return {
      {.id = kStrength, .internalName = "strength", .type = TYPE_FLOAT, .flags = P_ANIMATABLE, .defaultFloat = 0.5f,
       .hasRange = true, .rangeLowFloat = 0.0f, .rangeHighFloat = 1.0f, .controlType = TYPE_SPINNER,
       .editType = EDITTYPE_FLOAT, .controlIds = {kStrengthEdit, kStrengthSpinner}, .spinnerScale = 0.01f,
       .accessor = accessor},
      {.id = kTint, .internalName = "tint", .type = TYPE_RGBA, .flags = P_ANIMATABLE,
       .defaultColor = Color(0.1f, 0.2f, 0.3f), .controlType = TYPE_COLORSWATCH, .controlIds = {kTintSwatch}},
      {.id = kMode, .internalName = "mode", .type = TYPE_INT, .defaultInt = 1, .hasRange = true, .rangeLowInt = 0,
       .rangeHighInt = 2, .controlType = TYPE_INTLISTBOX, .controlIds = {kModeCombo},
       .listItemStringIds = {11, 12, 13}, .accessor = accessor},
      {.id = kEnabled, .internalName = "enabled", .type = TYPE_BOOL, .defaultInt = 1,
       .controlType = TYPE_SINGLECHEKBOX, .controlIds = {kEnabledCheck}},
      {.id = kMapA, .internalName = "mapA", .type = TYPE_TEXMAP, .flags = P_OWNERS_REF, .refNumber = 2,
       .subTexmapNumber = 0, .controlType = TYPE_TEXMAPBUTTON, .controlIds = {kMapAButton}},
      {.id = kMapB, .internalName = "mapB", .type = TYPE_TEXMAP, .flags = P_OWNERS_REF, .refNumber = 3,
       .subTexmapNumber = 1, .controlType = TYPE_TEXMAPBUTTON, .controlIds = {kMapBButton}},
      {.id = kOutput, .internalName = "output", .type = TYPE_REFTARG, .flags = P_OWNERS_REF, .refNumber = 0},
      {.id = kCount, .internalName = "count", .type = TYPE_INT, .defaultInt = 3, .hasRange = true, .rangeLowInt = 0,
       .rangeHighInt = 10, .controlType = TYPE_SPINNER, .controlIds = {kCountEdit, kCountSpinner}},
      {.id = kSpare, .internalName = "spare", .type = TYPE_TEXMAP},
  };
}

// The statics are built in order on the first call, since the description takes the addresses of
// both the class descriptor and the plugin record.
inline TestPlugin& Plugin() {
  static TestMapClassDesc cd;
  static TestPlugin plugin{&cd, {}, {}, nullptr, nullptr};
  // The 1 after the flags is the reference number under which the automatically made block is
  // stored, matching case 1 in TestMap.
  static ParamBlockDesc2 desc(0, "parameters", 0, &cd, P_AUTO_CONSTRUCT | P_AUTO_UI, 1, kDialogId, 10, 0, 0,
                              &plugin.dlgProc, TestParamDefs(&plugin.accessor));
  // Initialising a static runs the lambda exactly once. The description and module handle are set
  // before the class is added, so the directory never receives a half-filled entry.
  static const bool registered = [] {
    plugin.desc = &desc;
    plugin.instance = RegisterResourceModule(&kSection, "sdk-test-plugin");
    ClassDirectory::Instance().AddClass(&cd);
    return true;
  }();
  (void)registered;
  return plugin;
}

inline TestMap::TestMap() {
  // This creates the block and stores it as reference 1. The texture output is not made along with
  // it and has to be added separately as reference 0.
  Plugin().cd->MakeAutoParamBlocks(this);
  ReplaceReference(0, GetNewDefaultTextureOutput());
}

inline RefResult TestMap::NotifyRefChanged(const Interval&, ReferenceTarget* target, PartID&, RefMessage message) {
  // The null test matters because a null target would otherwise equal a missing block. Changes
  // from sub-maps or the output are neither counted nor shown in the panel.
  if (message == REFMSG_CHANGE && target == pblock && pblock != nullptr) {
    ++changeMessages;
    Plugin().desc->InvalidateUI(pblock->LastNotifyParamID());
  }
  return REF_SUCCEED;
}

inline ParamDlg* TestMap::CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) {
  IAutoMParamDlg* master = Plugin().cd->CreateParamDlgs(hwMtlEdit, imp, this);
  // The output's own dialog is attached to the master, so the caller has just one dialog to
  // handle.
  if (master != nullptr) master->AddDlg(texout->CreateParamDlg(hwMtlEdit, imp));
  return master;
}

inline ReferenceTarget* TestMap::Clone(RemapDir& remap) {
  auto* copy = new TestMap();
  *static_cast<MtlBase*>(copy) = *this;
  // The constructor has already given the copy a block and an output, so these calls replace the
  // defaults with clones of the originals.
  copy->ReplaceReference(1, remap.CloneRef(pblock));
  copy->ReplaceReference(0, remap.CloneRef(texout));
  for (int i = 0; i < 2; ++i) {
    // CloneRef goes through the remap directory, so a sub-map that was already cloned in this
    // operation can be shared and not duplicated.
    if (subMaps[i] != nullptr) copy->ReplaceReference(2 + i, remap.CloneRef(subMaps[i]));
  }
  copy->saveTag = saveTag;
  BaseClone(this, copy, remap);
  return copy;
}

// Counts live host-heap objects around a test: everything made must be gone at the end.
class HeapBalance {
 public:
  HeapBalance() : start(HostHeapLiveObjects()) {}
  // The result is a difference from the starting count, so read it after the objects under test
  // have been released. It turns negative if objects that existed earlier were freed meanwhile.
  long Leaked() const { return HostHeapLiveObjects() - start; }

 private:
  long start;
};

}  // namespace sdktest
