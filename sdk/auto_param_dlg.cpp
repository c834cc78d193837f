// The master panel an object's CreateParamDlg returns: its automatic rollouts plus the panels of its parts.
#include "sdk/class_desc.h"
#include "sdk/mtl_base.h"
#include "sdk/panel_registry.h"

namespace {

// Owns the rollouts and part panels in its two lists, but not the class descriptor or the object
// shown. Time and reload calls go to both lists, activation to the part panels alone.
class AutoMParamDlg : public IAutoMParamDlg {
 public:
  AutoMParamDlg(ClassDesc2* cd, ReferenceTarget* thing, std::vector<IParamMap2*> maps)
      : cd(cd), thing(thing), maps(std::move(maps)) {}

  Class_ID ClassID() override { return cd != nullptr ? cd->ClassID() : Class_ID(); }

  // Another object of the class: each rollout shows that object's block, each part's panel is offered to the
  // object (ISubMap::SetDlgThing), which points it at its own part.
  void SetThing(ReferenceTarget* newThing) override {
    thing = newThing;
    for (IParamMap2* map : maps) {
      // The block is looked up by the rollout's own description, so each rollout keeps its kind of
      // block. A null object gives a null block here.
      map->SetParamBlock(FindParamBlockOfDesc(newThing, map->GetDesc()));
      if (ParamBlockDesc2* desc = map->GetDesc(); desc != nullptr && desc->dlgProc != nullptr) {
        desc->dlgProc->SetThing(newThing);
      }
    }
    auto* subMaps = newThing != nullptr ? static_cast<ISubMap*>(newThing->GetInterface(I_SUBMAP)) : nullptr;
    // The rollouts have already moved to the new object at this point; without an ISubMap there is
    // nobody to offer the part panels to, and they are left as they are.
    if (subMaps == nullptr) return;
    for (ParamDlg* dlg : dlgs) subMaps->SetDlgThing(dlg);
  }
  ReferenceTarget* GetThing() override { return thing; }
  void SetTime(TimeValue t) override {
    for (IParamMap2* map : maps) map->SetTime(t);
    for (ParamDlg* dlg : dlgs) dlg->SetTime(t);
  }
  void ReloadDialog() override {
    for (IParamMap2* map : maps) map->Invalidate();
    for (ParamDlg* dlg : dlgs) dlg->ReloadDialog();
  }
  void ActivateDlg(BOOL onOff) override {
    for (ParamDlg* dlg : dlgs) dlg->ActivateDlg(onOff);
  }
  void DeleteThis() override {
    // The lists hold plain pointers that the destructor would not release, so both are emptied of
    // their objects first. No member may be touched after the delete.
    for (IParamMap2* map : maps) DestroyCPParamMap2(map);
    for (ParamDlg* dlg : dlgs) dlg->DeleteThis();
    delete this;
  }

  void AddDlg(ParamDlg* dlg) override {
    if (dlg != nullptr) dlgs.push_back(dlg);
  }
  int NumDlgs() override { return static_cast<int>(dlgs.size()); }
  ParamDlg* GetDlg(int index) override {
    return index >= 0 && static_cast<std::size_t>(index) < dlgs.size() ? dlgs[static_cast<std::size_t>(index)] : nullptr;
  }
  IParamMap2* GetMap() override { return maps.empty() ? nullptr : maps.front(); }
  int NumMaps() override { return static_cast<int>(maps.size()); }
  IParamMap2* GetMap(int index) override {
    return index >= 0 && static_cast<std::size_t>(index) < maps.size() ? maps[static_cast<std::size_t>(index)] : nullptr;
  }

 private:
  // Private, so the object cannot live on the stack and ends through DeleteThis, which also
  // releases the panels.
  ~AutoMParamDlg() override = default;

  ClassDesc2* cd;
  ReferenceTarget* thing;
  std::vector<IParamMap2*> maps;
  std::vector<ParamDlg*> dlgs;
};

}  // namespace

// The result takes over the maps, and whoever receives it ends both with DeleteThis.
IAutoMParamDlg* CreateAutoMParamDlg(ClassDesc2* cd, ReferenceTarget* thing, std::vector<IParamMap2*> maps) {
  return new AutoMParamDlg(cd, thing, std::move(maps));
}
