/*
 * Stores the values of a parameter block and moves them through accessors, animation keys and
 * change messages. A read finds the parameter with Def, fetches the number, evaluated keys or
 * reference, then lets the accessor alter it. A write runs the accessor first, stores what it left
 * and calls Changed, which tells the dependents. Numbers live in values, indexed like the
 * description's parameters; references live in the block's own slots or, with P_OWNERS_REF, in the
 * owner's. GetStoredValue and RestoreStoredValue go straight to the storage, with no accessor or
 * message.
 */
#include "sdk/param_block.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "sdk/float_to_int.h"
#include "sdk/panel_registry.h"
#include "sdk/param_keys.h"
#include "sdk/texmap.h"

namespace {

// One flag for the whole process, not one per block; WriteNumbers consults it on each write to a
// parameter that can have keys.
std::atomic<bool> animating{false};

bool IsNumeric3(ParamType2 type) { return type == TYPE_RGBA || type == TYPE_POINT3; }
bool IsIntegral(ParamType2 type) { return type == TYPE_INT || type == TYPE_BOOL; }
bool IsReference(ParamType2 type) { return type == TYPE_TEXMAP || type == TYPE_REFTARG; }
// The flag alone is not enough: an int, bool or reference parameter marked P_ANIMATABLE still gets
// no keys.
bool CanHaveKeys(const ParamDef& def) {
  return (def.flags & P_ANIMATABLE) != 0 && (def.type == TYPE_FLOAT || IsNumeric3(def.type));
}
int ComponentCount(ParamType2 type) { return IsNumeric3(type) ? 3 : 1; }

}  // namespace

// The target must not be null, since its super class is read here; callers let null through
// themselves, as it clears the parameter.
bool ReferenceParamTakes(const ParamDef& def, ReferenceTarget* target) {
  if (def.type == TYPE_TEXMAP && dynamic_cast<Texmap*>(target) == nullptr) return false;
  return def.refSuperClassID == 0 || target->SuperClassID() == def.refSuperClassID;
}

void AnimateOn() { animating.store(true); }
void AnimateOff() { animating.store(false); }
BOOL Animating() { return animating.load() ? TRUE : FALSE; }

IParamBlock2* CreateParameterBlock2(ParamBlockDesc2* desc, ReferenceMaker* owner) {
  return new IParamBlock2(desc, owner);
}

IParamBlock2::IParamBlock2(ParamBlockDesc2* description, ReferenceMaker* blockOwner)
    : desc(description), owner(blockOwner) {
  if (desc != nullptr) values.resize(static_cast<std::size_t>(desc->Count()));
  // Fills in the defaults without calling accessors, which would otherwise run against an owner
  // that may be null or still under construction.
  ResetValues(false);
}

// Open maps hold a plain pointer to their block, so they must drop it before the block goes away.
IParamBlock2::~IParamBlock2() { DetachMapsOfBlock(this); }

// Turns an ID into its definition and position. A block without a description and an unknown ID
// both give nullptr, and index is then left unwritten.
const ParamDef* IParamBlock2::Def(ParamID id, int* index) const {
  if (desc == nullptr) return nullptr;
  const int i = desc->IDtoIndex(id);
  if (i < 0) return nullptr;
  if (index != nullptr) *index = i;
  return &desc->GetParamDefByIndex(i);
}

BlockID IParamBlock2::ID() const { return desc != nullptr ? desc->ID : static_cast<BlockID>(-1); }
int IParamBlock2::NumParams() const { return desc != nullptr ? desc->Count() : 0; }
ParamID IParamBlock2::IndextoID(int index) const { return desc != nullptr ? desc->IndextoID(index) : -1; }
int IParamBlock2::IDtoIndex(ParamID id) const { return desc != nullptr ? desc->IDtoIndex(id) : -1; }
ParamID IParamBlock2::FindParamByName(const char* name) const { return desc != nullptr ? desc->NameToID(name) : -1; }
int IParamBlock2::NumRefs() { return NumParams(); }

// A value without keys is constant, so valid stays as the caller passed it. With keys, it is
// intersected with the span in which they hold: a valid of 0 to 100 and a key span of 50 to 200
// leave 50 to 100.
bool IParamBlock2::ReadNumbers(const ParamDef& def, int index, TimeValue t, float out[3], Interval& valid) const {
  const StoredValue& stored = values[static_cast<std::size_t>(index)];
  if (stored.keys.empty()) {
    std::copy(stored.f, stored.f + 3, out);
    return true;
  }
  (void)def;
  EvaluateKeys(stored.keys, t, out);
  valid &= KeysValidity(stored.keys, t);
  return true;
}

// On the key path stored.f is left alone, because ReadNumbers ignores it as long as keys exist.
// DeleteKeys writes it again before the keys go.
void IParamBlock2::WriteNumbers(const ParamDef& def, int index, TimeValue t, const float in[3]) {
  StoredValue& stored = values[static_cast<std::size_t>(index)];
  // Once a parameter is animated, a write sets the value at its time, as a key.
  if (CanHaveKeys(def) && (Animating() || !stored.keys.empty())) {
    InsertKey(stored.keys, t, in);
  } else {
    std::copy(in, in + 3, stored.f);
  }
}

void IParamBlock2::Changed(ParamID id) {
  // The ID is recorded before the message goes out, so a dependent can ask LastNotifyParamID while
  // handling it.
  lastNotifyParamID = id;
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, float& v, Interval& valid, int tabIndex) {
  int index = 0;
  const ParamDef* def = Def(id, &index);
  if (def == nullptr) return FALSE;
  PB2Value pb{};
  if (def->type == TYPE_FLOAT) {
    float n[3];
    ReadNumbers(*def, index, t, n, valid);
    pb.f = n[0];
    // The accessor runs after the stored value is read and may both replace it and narrow valid.
    if (def->accessor != nullptr) def->accessor->Get(pb, owner, id, tabIndex, t, valid);
    v = pb.f;
    return TRUE;
  }
  if (IsIntegral(def->type)) {
    // Whole numbers have no keys, so time plays no part here except through the accessor.
    pb.i = values[static_cast<std::size_t>(index)].i;
    if (def->accessor != nullptr) def->accessor->Get(pb, owner, id, tabIndex, t, valid);
    v = static_cast<float>(pb.i);
    return TRUE;
  }
  return FALSE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, int& v, Interval& valid, int tabIndex) {
  int index = 0;
  const ParamDef* def = Def(id, &index);
  if (def == nullptr) return FALSE;
  if (def->type == TYPE_FLOAT) {
    float f = 0.0f;
    // Goes through the float overload so that the accessor sees the value in pb.f, the member that
    // fits the parameter's type. The conversion to int comes only after the accessor.
    GetValue(id, t, f, valid, tabIndex);
    v = TruncateToInt(f);
    return TRUE;
  }
  if (!IsIntegral(def->type)) return FALSE;
  PB2Value pb{};
  pb.i = values[static_cast<std::size_t>(index)].i;
  if (def->accessor != nullptr) def->accessor->Get(pb, owner, id, tabIndex, t, valid);
  v = pb.i;
  return TRUE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, Point3& v, Interval& valid, int tabIndex) {
  int index = 0;
  const ParamDef* def = Def(id, &index);
  if (def == nullptr || !IsNumeric3(def->type)) return FALSE;
  float n[3];
  ReadNumbers(*def, index, t, n, valid);
  Point3 p(n[0], n[1], n[2]);
  PB2Value pb{};
  // The accessor gets a pointer to a local copy, so changing it in place cannot touch the stored
  // value. It may also point pb.p at a Point3 of its own, which is why the result is read through
  // pb.p; a null pointer falls back to the copy.
  pb.p = &p;
  if (def->accessor != nullptr) def->accessor->Get(pb, owner, id, tabIndex, t, valid);
  v = pb.p != nullptr ? *pb.p : p;
  return TRUE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, Color& v, Interval& valid, int tabIndex) {
  Point3 p;
  // Reads as a Point3 so that colours and points share one path and accessors meet a single form.
  // On failure v is left untouched.
  if (!GetValue(id, t, p, valid, tabIndex)) return FALSE;
  v = Color(p.x, p.y, p.z);
  return TRUE;
}

// The common path of the map and target overloads. With P_OWNERS_REF the target sits in the
// owner's reference refNumber, and a block without an owner reads as null; otherwise it sits in
// the block's own slot, numbered like the parameter.
BOOL IParamBlock2::GetReferenceParam(ParamID id, TimeValue t, ReferenceTarget*& v, Interval& valid, int tabIndex) {
  int index = 0;
  const ParamDef* def = Def(id, &index);
  if (def == nullptr || !IsReference(def->type)) return FALSE;
  PB2Value pb{};
  if ((def->flags & P_OWNERS_REF) != 0) {
    pb.r = owner != nullptr ? owner->GetReference(def->refNumber) : nullptr;
  } else {
    pb.r = HostReference(index);
  }
  if (def->accessor != nullptr) def->accessor->Get(pb, owner, id, tabIndex, t, valid);
  v = pb.r;
  return TRUE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, ReferenceTarget*& v, Interval& valid, int tabIndex) {
  return GetReferenceParam(id, t, v, valid, tabIndex);
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, Texmap*& v, Interval& valid, int tabIndex) {
  ReferenceTarget* target = nullptr;
  if (!GetReferenceParam(id, t, target, valid, tabIndex)) return FALSE;
  // A target that is no Texmap yields nullptr while the call still returns TRUE, since the
  // parameter itself was found.
  v = dynamic_cast<Texmap*>(target);
  return TRUE;
}

// This and the following short getters drop both the validity and the success flag. An unknown ID
// or an unfitting type therefore returns the initial value, here 0, so a caller that caches
// results over time needs GetValue with its interval.
int IParamBlock2::GetInt(ParamID id, TimeValue t, int tabIndex) {
  int v = 0;
  Interval valid = FOREVER;
  GetValue(id, t, v, valid, tabIndex);
  return v;
}

float IParamBlock2::GetFloat(ParamID id, TimeValue t, int tabIndex) {
  float v = 0.0f;
  Interval valid = FOREVER;
  GetValue(id, t, v, valid, tabIndex);
  return v;
}

Color IParamBlock2::GetColor(ParamID id, TimeValue t, int tabIndex) {
  Color v;
  Interval valid = FOREVER;
  GetValue(id, t, v, valid, tabIndex);
  return v;
}

Point3 IParamBlock2::GetPoint3(ParamID id, TimeValue t, int tabIndex) {
  Point3 v;
  Interval valid = FOREVER;
  GetValue(id, t, v, valid, tabIndex);
  return v;
}

Texmap* IParamBlock2::GetTexmap(ParamID id, TimeValue t, int tabIndex) {
  Texmap* v = nullptr;
  Interval valid = FOREVER;
  GetValue(id, t, v, valid, tabIndex);
  return v;
}

ReferenceTarget* IParamBlock2::GetReferenceTarget(ParamID id, TimeValue t, int tabIndex) {
  ReferenceTarget* v = nullptr;
  Interval valid = FOREVER;
  GetValue(id, t, v, valid, tabIndex);
  return v;
}

// kind is what the caller passed: a float in in[0], or a colour or point in in[0..2].
BOOL IParamBlock2::SetNumeric(ParamID id, TimeValue t, ParamType2 kind, const float in[3], int tabIndex) {
  int index = 0;
  const ParamDef* def = Def(id, &index);
  if (def == nullptr) return FALSE;
  PB2Value pb{};
  // A colour or point fits only a three-number parameter, while a single float fits a float, int
  // or bool one. Other pairings return FALSE before the accessor runs or anything is stored.
  if (IsNumeric3(kind)) {
    if (!IsNumeric3(def->type)) return FALSE;
    Point3 p(in[0], in[1], in[2]);
    pb.p = &p;
    if (def->accessor != nullptr) def->accessor->Set(pb, owner, id, tabIndex, t);
    // Copied out through pb.p, because the accessor may have pointed it at another Point3 instead
    // of editing p.
    const Point3 stored = pb.p != nullptr ? *pb.p : p;
    const float n[3] = {stored.x, stored.y, stored.z};
    WriteNumbers(*def, index, t, n);
  } else if (def->type == TYPE_FLOAT) {
    pb.f = in[0];
    if (def->accessor != nullptr) def->accessor->Set(pb, owner, id, tabIndex, t);
    const float n[3] = {pb.f, 0.0f, 0.0f};
    WriteNumbers(*def, index, t, n);
  } else if (IsIntegral(def->type)) {
    pb.i = TruncateToInt(in[0]);
    if (def->accessor != nullptr) def->accessor->Set(pb, owner, id, tabIndex, t);
    // A bool is stored as exactly 0 or 1, whatever the accessor left: 5 becomes 1.
    values[static_cast<std::size_t>(index)].i = def->type == TYPE_BOOL ? (pb.i != 0 ? 1 : 0) : pb.i;
  } else {
    return FALSE;
  }
  // Comes after the store, so dependents that read the block during the message get the new value.
  Changed(id);
  return TRUE;
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, float v, int tabIndex) {
  const float n[3] = {v, 0.0f, 0.0f};
  return SetNumeric(id, t, TYPE_FLOAT, n, tabIndex);
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, int v, int tabIndex) {
  int index = 0;
  const ParamDef* def = Def(id, &index);
  if (def == nullptr) return FALSE;
  // A float parameter takes the float path, where a key may be set; no accessor has run yet, so it
  // runs just once.
  if (def->type == TYPE_FLOAT) return SetValue(id, t, static_cast<float>(v), tabIndex);
  if (!IsIntegral(def->type)) return FALSE;
  PB2Value pb{};
  pb.i = v;
  if (def->accessor != nullptr) def->accessor->Set(pb, owner, id, tabIndex, t);
  // An int is stored directly rather than through SetNumeric, where it would pass through a float:
  // 16777217 would come back as 16777216.
  values[static_cast<std::size_t>(index)].i = def->type == TYPE_BOOL ? (pb.i != 0 ? 1 : 0) : pb.i;
  Changed(id);
  return TRUE;
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, const Color& v, int tabIndex) {
  const float n[3] = {v.r, v.g, v.b};
  return SetNumeric(id, t, TYPE_RGBA, n, tabIndex);
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, const Point3& v, int tabIndex) {
  const float n[3] = {v.x, v.y, v.z};
  return SetNumeric(id, t, TYPE_POINT3, n, tabIndex);
}

// The common path for writing maps and targets; null clears the reference. Nothing is announced
// unless the reference was really replaced.
BOOL IParamBlock2::SetReferenceParam(ParamID id, TimeValue t, ReferenceTarget* v, int tabIndex) {
  int index = 0;
  const ParamDef* def = Def(id, &index);
  if (def == nullptr || !IsReference(def->type)) return FALSE;
  PB2Value pb{};
  pb.r = v;
  if (def->accessor != nullptr) def->accessor->Set(pb, owner, id, tabIndex, t);
  ReferenceTarget* target = pb.r;
  // Checked after the accessor, because that may have swapped the target for another.
  if (target != nullptr && !ReferenceParamTakes(*def, target)) return FALSE;
  // Starts as a failure so that an owner's reference on a block without an owner returns FALSE.
  RefResult result = REF_FAIL;
  if ((def->flags & P_OWNERS_REF) != 0) {
    if (owner != nullptr) result = owner->ReplaceReference(def->refNumber, target, TRUE);
  } else {
    result = ReplaceReference(index, target, TRUE);
  }
  if (result != REF_SUCCEED) return FALSE;
  Changed(id);
  return TRUE;
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, Texmap* v, int tabIndex) {
  return SetReferenceParam(id, t, v, tabIndex);
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, ReferenceTarget* v, int tabIndex) {
  return SetReferenceParam(id, t, v, tabIndex);
}

void IParamBlock2::ResetAll(BOOL updateUI, BOOL callSetHandlers) {
  ResetValues(callSetHandlers != FALSE);
  // One message covers the whole reset, with -1 because no single parameter stands for it. It
  // follows the last write, so dependents never see a half-reset block, though accessors run
  // during the loop do.
  Changed(-1);
  if (updateUI) InvalidateMapsOfBlock(this);
}

void IParamBlock2::ResetValues(bool callSetHandlers) {
  for (int index = 0; index < NumParams(); ++index) {
    const ParamDef& def = desc->GetParamDefByIndex(index);
    // References are not values with defaults, so the reset leaves them in place.
    if (IsReference(def.type)) continue;
    StoredValue& stored = values[static_cast<std::size_t>(index)];
    // Assigning a fresh value also drops the keys; otherwise they would go on hiding the default.
    stored = StoredValue();
    stored.f[0] = def.type == TYPE_FLOAT ? def.defaultFloat : 0.0f;
    if (IsNumeric3(def.type)) {
      stored.f[0] = def.defaultColor.r;
      stored.f[1] = def.defaultColor.g;
      stored.f[2] = def.defaultColor.b;
    }
    stored.i = def.type == TYPE_BOOL ? (def.defaultInt != 0 ? 1 : 0) : def.defaultInt;
    if (callSetHandlers && def.accessor != nullptr) {
      PB2Value pb{};
      // The accessor works on a copy of the default, and what it leaves is written back below, so
      // a Set that limits or alters values also applies to defaults.
      Point3 p(stored.f[0], stored.f[1], stored.f[2]);
      if (IsNumeric3(def.type)) {
        pb.p = &p;
      } else if (def.type == TYPE_FLOAT) {
        pb.f = stored.f[0];
      } else {
        pb.i = stored.i;
      }
      def.accessor->Set(pb, owner, def.id, 0, 0);
      if (IsNumeric3(def.type) && pb.p != nullptr) {
        stored.f[0] = pb.p->x;
        stored.f[1] = pb.p->y;
        stored.f[2] = pb.p->z;
      } else if (def.type == TYPE_FLOAT) {
        stored.f[0] = pb.f;
      } else {
        stored.i = def.type == TYPE_BOOL ? (pb.i != 0 ? 1 : 0) : pb.i;
      }
    }
  }
}

// When several maps show this block, this is the one registered last.
IParamMap2* IParamBlock2::GetMap() { return FindMapOfBlock(this); }

int IParamBlock2::NumKeys(ParamID id) const {
  int index = 0;
  if (Def(id, &index) == nullptr) return 0;
  return static_cast<int>(values[static_cast<std::size_t>(index)].keys.size());
}

TimeValue IParamBlock2::GetKeyTime(ParamID id, int key) const {
  int index = 0;
  if (Def(id, &index) == nullptr) return 0;
  const auto& keys = values[static_cast<std::size_t>(index)].keys;
  // An unknown ID or a key number out of range gives 0, which is also a possible key time, so
  // NumKeys is the way to tell whether the key exists.
  if (key < 0 || static_cast<std::size_t>(key) >= keys.size()) return 0;
  return keys[static_cast<std::size_t>(key)].time;
}

// Adds the key whether or not animation is on, and without calling the accessor; dependents are
// still told. The type test stops a single float from becoming a key of a colour.
void IParamBlock2::SetKey(ParamID id, TimeValue t, float v) {
  int index = 0;
  const ParamDef* def = Def(id, &index);
  if (def == nullptr || def->type != TYPE_FLOAT || !CanHaveKeys(*def)) return;
  const float n[3] = {v, 0.0f, 0.0f};
  InsertKey(values[static_cast<std::size_t>(index)].keys, t, n);
  Changed(id);
}

void IParamBlock2::SetKey(ParamID id, TimeValue t, const Color& v) {
  int index = 0;
  const ParamDef* def = Def(id, &index);
  // The mirror of the float version: only a colour or point parameter that can have keys accepts
  // three numbers.
  if (def == nullptr || !IsNumeric3(def->type) || !CanHaveKeys(*def)) return;
  const float n[3] = {v.r, v.g, v.b};
  InsertKey(values[static_cast<std::size_t>(index)].keys, t, n);
  Changed(id);
}

void IParamBlock2::DeleteKeys(ParamID id) {
  int index = 0;
  if (Def(id, &index) == nullptr) return;
  StoredValue& stored = values[static_cast<std::size_t>(index)];
  if (stored.keys.empty()) return;
  float now[3];
  // The parameter keeps the value its keys give at time 0 as its constant. This must be worked out
  // before the keys are cleared, or reads would jump back to whatever stored.f last held.
  EvaluateKeys(stored.keys, 0, now);
  std::copy(now, now + 3, stored.f);
  stored.keys.clear();
  Changed(id);
}

// The pointer leads into the block's own storage, so it lasts no longer than the block, and later
// writes show through it.
const IParamBlock2::StoredValue* IParamBlock2::GetStoredValue(ParamID id) const {
  int index = 0;
  if (Def(id, &index) == nullptr) return nullptr;
  return &values[static_cast<std::size_t>(index)];
}

// The checks come before the first assignment, so a refused value leaves the parameter as it was.
bool IParamBlock2::RestoreStoredValue(ParamID id, const StoredValue& value) {
  int index = 0;
  const ParamDef* def = Def(id, &index);
  if (def == nullptr || IsReference(def->type)) return false;
  if (!value.keys.empty() && !CanHaveKeys(*def)) return false;
  for (std::size_t k = 1; k < value.keys.size(); ++k) {
    // Key times must rise strictly: 0, 10, 20 passes, while 0, 10, 10 is refused. The key
    // functions rely on sorted, unique times.
    if (!(value.keys[k - 1].time < value.keys[k].time)) return false;
  }
  StoredValue& stored = values[static_cast<std::size_t>(index)];
  stored = value;
  // Components the type does not use are zeroed in the plain value and in the keys alike. For a
  // float, used is 1, so positions 1 and 2 are cleared; for a colour it is 3 and the loop does
  // nothing.
  const int used = ComponentCount(def->type);
  for (int c = used; c < 3; ++c) {
    stored.f[c] = 0.0f;
    for (Key& key : stored.keys) key.v[c] = 0.0f;
  }
  if (def->type == TYPE_BOOL) stored.i = stored.i != 0 ? 1 : 0;
  return true;
}

ReferenceTarget* IParamBlock2::Clone(RemapDir& remap) {
  // The copy starts without an owner and takes the first maker that refers to it, through
  // RefAdded.
  auto* copy = new IParamBlock2(desc, nullptr);
  // Copies the stored numbers and keys as they are; no accessor runs, so values that one has
  // already altered are not altered twice.
  copy->values = values;
  for (int index = 0; index < NumParams(); ++index) {
    const ParamDef& def = desc->GetParamDefByIndex(index);
    // An owner's reference is not in this block's slots, so copying it is left to the owner.
    if (!IsReference(def.type) || (def.flags & P_OWNERS_REF) != 0) continue;
    // Going through remap lets targets shared within one clone operation be mapped together
    // instead of being handled here one by one.
    if (ReferenceTarget* target = HostReference(index)) copy->ReplaceReference(index, remap.CloneRef(target), TRUE);
  }
  BaseClone(this, copy, remap);
  return copy;
}

void IParamBlock2::RefAdded(ReferenceMaker* maker) {
  // Only the first maker becomes owner; later ones merely refer to the block.
  if (owner == nullptr) owner = maker;
}

void IParamBlock2::RefDeleted(ReferenceMaker* maker) {
  // Clears the owner only if it is the one letting go. The next maker to refer to the block then
  // takes its place.
  if (owner == maker) owner = nullptr;
}
