#pragma once
// Every class the host can make by its IDs: the stand-in's own and those of every loaded module.

#include <mutex>
#include <vector>

#include "sdk/class_desc.h"

class ClassDirectory {
 public:
  // Holds the stand-in's own classes from the first call on.
  static ClassDirectory& Instance();

  // A class already listed under the same super class and class ID is replaced.
  void AddClass(ClassDesc* cd);
  void RemoveClass(ClassDesc* cd);
  ClassDesc* FindClass(SClass_ID superClassId, const Class_ID& classId);
  int Count();
  ClassDesc* GetClass(int index);

 private:
  ClassDirectory();
  std::mutex mutex;
  std::vector<ClassDesc*> classes;
};

// The descriptors of the stand-in's own classes.
ClassDesc* GetTextureOutputClassDesc();
ClassDesc* GetConstantTexmapClassDesc();
ClassDesc* GetImageTexmapClassDesc();
