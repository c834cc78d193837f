#pragma once
// The parameter system: descriptions of parameter blocks (data the plug-in owns) and the blocks made from them,
// with accessors, owners' references, animation keys and validity intervals.

#include <vector>

#include "sdk/reference.h"

class ClassDesc2;
class IParamMap2;
class ParamMap2UserDlgProc;
class Texmap;

enum ParamType2 {
  TYPE_FLOAT = 0,
  TYPE_INT = 1,
  TYPE_RGBA = 2,
  TYPE_POINT3 = 3,
  TYPE_BOOL = 4,
  TYPE_TEXMAP = 15,
  TYPE_REFTARG = 18,
};

// Parameter flags.
constexpr int P_ANIMATABLE = 0x1;
constexpr int P_OWNERS_REF = 0x200;
// Block flags.
constexpr int P_AUTO_CONSTRUCT = 0x2;
constexpr int P_AUTO_UI = 0x4;

enum ControlType2 {
  TYPE_SPINNER = 0,
  TYPE_SINGLECHEKBOX = 2,
  TYPE_COLORSWATCH = 4,
  TYPE_TEXMAPBUTTON = 8,
  TYPE_INTLISTBOX = 13,
};
constexpr int TYPE_NO_CONTROL = -1;
constexpr int EDITTYPE_FLOAT = 1;
constexpr int EDITTYPE_INT = 2;

// One value as accessors see it; a colour travels as p (x, y, z = r, g, b).
union PB2Value {
  int i;
  float f;
  Point3* p;
  ReferenceTarget* r;
};

class InterfaceServer {
 public:
  virtual ~InterfaceServer() = default;
};

// Sees every read (Get, after the block has produced the value) and every write (Set, before the block stores
// it) of the parameters it is attached to, and may change the value.
class PBAccessor : public InterfaceServer {
 public:
  virtual void Get(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t, Interval& valid) {
    (void)v;
    (void)owner;
    (void)id;
    (void)tabIndex;
    (void)t;
    (void)valid;
  }
  virtual void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) {
    (void)v;
    (void)owner;
    (void)id;
    (void)tabIndex;
    (void)t;
  }
  virtual void DeleteThis() {}
};

// One parameter of a description. Ranges are the panel's limits; writes from code are not clamped to them.
struct ParamDef {
  ParamID id = 0;
  const char* internalName = "";
  ParamType2 type = TYPE_FLOAT;
  int flags = 0;
  int localNameStringId = 0;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  Color defaultColor{};
  bool hasRange = false;
  float rangeLowFloat = 0.0f, rangeHighFloat = 0.0f;
  int rangeLowInt = 0, rangeHighInt = 0;
  int refNumber = -1;
  int subTexmapNumber = -1;
  // A reference parameter takes only targets of this super class (0: any), on writes and in loaded scenes alike.
  SClass_ID refSuperClassID = 0;
  int controlType = TYPE_NO_CONTROL;
  int editType = 0;
  std::vector<int> controlIds{};
  float spinnerScale = 0.1f;
  std::vector<int> listItemStringIds{};
  PBAccessor* accessor = nullptr;
};

class ParamBlockDesc2 {
 public:
  ParamBlockDesc2(BlockID id, const char* internalName, int localNameStringId, ClassDesc2* cd, int flags,
                  int refNumber, int dialogTemplateId, int rolloutTitleStringId, int filterMask, int rollupFlags,
                  ParamMap2UserDlgProc* dlgProc, std::vector<ParamDef> params);
  ParamBlockDesc2(const ParamBlockDesc2&) = delete;
  ParamBlockDesc2& operator=(const ParamBlockDesc2&) = delete;
  ~ParamBlockDesc2();

  BlockID ID;
  const char* internalName;
  int localNameStringId;
  ClassDesc2* cd;
  int flags;
  int refNumber;
  int dialogTemplateId;
  int rolloutTitleStringId;
  int filterMask;
  int rollupFlags;
  ParamMap2UserDlgProc* dlgProc;

  int Count() const { return static_cast<int>(params.size()); }
  const ParamDef& GetParamDefByIndex(int index) const { return params.at(static_cast<std::size_t>(index)); }
  const ParamDef* GetParamDef(ParamID id) const;
  int IDtoIndex(ParamID id) const;
  ParamID IndextoID(int index) const;
  ParamID NameToID(const char* name) const;

  // Every open parameter map of a block made from this description shows the parameter's value again, without
  // any notification.
  void InvalidateUI(ParamID id, int tabIndex = -1);
  void InvalidateUI();

 private:
  std::vector<ParamDef> params;
};

class IParamBlock2 : public ReferenceTarget {
 public:
  // A block with every parameter at its default. The owner is the maker that refers to it first when null.
  IParamBlock2(ParamBlockDesc2* desc, ReferenceMaker* owner);
  ~IParamBlock2() override;

  // The value at t, through the accessor; valid is narrowed (&=) to the parameter's validity at t.
  BOOL GetValue(ParamID id, TimeValue t, float& v, Interval& valid, int tabIndex = 0);
  BOOL GetValue(ParamID id, TimeValue t, int& v, Interval& valid, int tabIndex = 0);
  BOOL GetValue(ParamID id, TimeValue t, Color& v, Interval& valid, int tabIndex = 0);
  BOOL GetValue(ParamID id, TimeValue t, Point3& v, Interval& valid, int tabIndex = 0);
  BOOL GetValue(ParamID id, TimeValue t, Texmap*& v, Interval& valid, int tabIndex = 0);
  BOOL GetValue(ParamID id, TimeValue t, ReferenceTarget*& v, Interval& valid, int tabIndex = 0);
  int GetInt(ParamID id, TimeValue t = 0, int tabIndex = 0);
  float GetFloat(ParamID id, TimeValue t = 0, int tabIndex = 0);
  Color GetColor(ParamID id, TimeValue t = 0, int tabIndex = 0);
  Point3 GetPoint3(ParamID id, TimeValue t = 0, int tabIndex = 0);
  Texmap* GetTexmap(ParamID id, TimeValue t = 0, int tabIndex = 0);
  ReferenceTarget* GetReferenceTarget(ParamID id, TimeValue t = 0, int tabIndex = 0);

  // Through the accessor, then stored (a key at t while animating, or when the parameter already has keys), the
  // ID remembered for LastNotifyParamID, and REFMSG_CHANGE sent to the dependents. FALSE for an unknown ID or a
  // value of the wrong kind.
  BOOL SetValue(ParamID id, TimeValue t, float v, int tabIndex = 0);
  BOOL SetValue(ParamID id, TimeValue t, int v, int tabIndex = 0);
  BOOL SetValue(ParamID id, TimeValue t, const Color& v, int tabIndex = 0);
  BOOL SetValue(ParamID id, TimeValue t, const Point3& v, int tabIndex = 0);
  BOOL SetValue(ParamID id, TimeValue t, Texmap* v, int tabIndex = 0);
  BOOL SetValue(ParamID id, TimeValue t, ReferenceTarget* v, int tabIndex = 0);

  ParamID LastNotifyParamID() const { return lastNotifyParamID; }
  BlockID ID() const;
  ParamBlockDesc2* GetDesc() const { return desc; }
  ReferenceMaker* GetOwner() const { return owner; }
  void SetOwner(ReferenceMaker* newOwner) { owner = newOwner; }
  int NumParams() const;
  ParamID IndextoID(int index) const;
  int IDtoIndex(ParamID id) const;
  ParamID FindParamByName(const char* internalName) const;

  // Every value parameter back to its default (through the accessor's Set with callSetHandlers), keys dropped;
  // references are left alone. Then REFMSG_CHANGE with LastNotifyParamID -1, and open panels show the defaults.
  void ResetAll(BOOL updateUI = TRUE, BOOL callSetHandlers = TRUE);
  // The open parameter map showing this block, or nullptr.
  IParamMap2* GetMap();

  // Animation keys of an animatable float or colour parameter.
  int NumKeys(ParamID id) const;
  TimeValue GetKeyTime(ParamID id, int key) const;
  void SetKey(ParamID id, TimeValue t, float v);
  void SetKey(ParamID id, TimeValue t, const Color& v);
  void DeleteKeys(ParamID id);

  // The stored value with no accessor and no notification (the scene reader restores blocks with these).
  struct Key {
    TimeValue time;
    float v[3];
  };
  struct StoredValue {
    float f[3] = {0.0f, 0.0f, 0.0f};  // float in f[0]; colour or point in f[0..2]
    int i = 0;
    std::vector<Key> keys;  // sorted by time, unique times
  };
  const StoredValue* GetStoredValue(ParamID id) const;
  bool RestoreStoredValue(ParamID id, const StoredValue& value);

  SClass_ID SuperClassID() override { return PARAMETER_BLOCK2_CLASS_ID; }
  Class_ID ClassID() override { return Class_ID(PARAMETER_BLOCK2_CLASS_ID, 0); }
  void GetClassName(MSTR& className) override { className = "ParamBlock2"; }
  // One reference slot per parameter; only reference parameters that are not the owner's use theirs.
  int NumRefs() override;
  ReferenceTarget* Clone(RemapDir& remap) override;
  void RefAdded(ReferenceMaker* maker) override;
  void RefDeleted(ReferenceMaker* maker) override;

 private:
  const ParamDef* Def(ParamID id, int* index) const;
  bool ReadNumbers(const ParamDef& def, int index, TimeValue t, float out[3], Interval& valid) const;
  void WriteNumbers(const ParamDef& def, int index, TimeValue t, const float in[3]);
  BOOL SetNumeric(ParamID id, TimeValue t, ParamType2 kind, const float in[3], int tabIndex);
  BOOL SetReferenceParam(ParamID id, TimeValue t, ReferenceTarget* v, int tabIndex);
  void ResetValues(bool callSetHandlers);
  BOOL GetReferenceParam(ParamID id, TimeValue t, ReferenceTarget*& v, Interval& valid, int tabIndex);
  void Changed(ParamID id);

  ParamBlockDesc2* desc;
  ReferenceMaker* owner;
  std::vector<StoredValue> values;  // by parameter index
  ParamID lastNotifyParamID = -1;
};

IParamBlock2* CreateParameterBlock2(ParamBlockDesc2* desc, ReferenceMaker* owner);
// Whether a reference parameter may hold this (non-null) target: a map for a map parameter, and the parameter's
// super class when it names one.
bool ReferenceParamTakes(const ParamDef& def, ReferenceTarget* target);
// The owner's block made from desc: its reference desc->refNumber in the host's record, any other reference that
// is such a block, or what GetParamBlockByID answers; nullptr when it has none.
IParamBlock2* FindParamBlockOfDesc(ReferenceMaker* owner, ParamBlockDesc2* desc);

// While animation is on, SetValue of an animatable float or colour parameter sets a key at its time.
void AnimateOn();
void AnimateOff();
BOOL Animating();

// Animation off for one scope (writes there set plain values) and back as it was when the scope ends.
class AnimationSuspended {
 public:
  AnimationSuspended() : wasAnimating(Animating() != FALSE) { AnimateOff(); }
  ~AnimationSuspended() {
    if (wasAnimating) AnimateOn();
  }
  AnimationSuspended(const AnimationSuspended&) = delete;
  AnimationSuspended& operator=(const AnimationSuspended&) = delete;

 private:
  bool wasAnimating;
};
