#pragma once
// Class descriptors: what the host knows of a plug-in class, its parameter-block descriptions, and the automatic
// parameter blocks and panels built from them.

#include <vector>

#include "sdk/max_types.h"

class IAutoMParamDlg;
class IMtlParams;
class ParamBlockDesc2;
class ReferenceMaker;
class ReferenceTarget;

class ClassDesc {
 public:
  ClassDesc() = default;
  ClassDesc(const ClassDesc&) = delete;
  ClassDesc& operator=(const ClassDesc&) = delete;
  virtual ~ClassDesc() = default;

  virtual int IsPublic() { return 0; }
  // The new object as a void* converted from its Animatable*; loading is TRUE when a scene reader asks.
  virtual void* Create(BOOL loading = FALSE) {
    (void)loading;
    return nullptr;
  }
  virtual const MCHAR* ClassName() { return nullptr; }
  virtual SClass_ID SuperClassID() { return 0; }
  virtual Class_ID ClassID() { return Class_ID(); }
  virtual const MCHAR* Category() { return nullptr; }
  virtual const MCHAR* InternalName() { return nullptr; }
  virtual HINSTANCE HInstance() { return nullptr; }
};

class ClassDesc2 : public ClassDesc {
 public:
  void AddParamBlockDesc(ParamBlockDesc2* desc);
  void RemoveParamBlockDesc(ParamBlockDesc2* desc);
  int NumParamBlockDescs() const { return static_cast<int>(descs.size()); }
  ParamBlockDesc2* GetParamBlockDesc(int index) const;
  ParamBlockDesc2* GetParamBlockDescByID(BlockID id) const;

  // A block with the defaults for each P_AUTO_CONSTRUCT description, installed with
  // owner->ReplaceReference(desc->refNumber, block).
  void MakeAutoParamBlocks(ReferenceMaker* owner);
  // Every parameter of the owner's automatic blocks back to its default.
  void Reset(ReferenceMaker* owner, BOOL updateUI = TRUE, BOOL callSetHandlers = TRUE);
  // One rollout for each P_AUTO_UI description, built from its dialog template in this class's module; nullptr
  // when the class has no such description or obj holds none of their blocks.
  IAutoMParamDlg* CreateParamDlgs(HWND hwMtlEdit, IMtlParams* imp, ReferenceTarget* obj);

 private:
  std::vector<ParamBlockDesc2*> descs;
};
