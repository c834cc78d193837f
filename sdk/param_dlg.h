#pragma once
// A material-editor panel of one object.

#include "sdk/max_types.h"

class ReferenceTarget;

// The material editor's interface handed to panels; the stand-in's editor offers nothing through it.
class IMtlParams {};

class ParamDlg {
 public:
  virtual ~ParamDlg() = default;
  virtual Class_ID ClassID() = 0;
  // Makes the panel show and edit another object of its class.
  virtual void SetThing(ReferenceTarget* thing) = 0;
  virtual ReferenceTarget* GetThing() = 0;
  virtual void SetTime(TimeValue t) = 0;
  virtual void ReloadDialog() = 0;
  virtual void ActivateDlg(BOOL) {}
  // Closes the panel and frees it.
  virtual void DeleteThis() = 0;
};
