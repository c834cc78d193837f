/*
 * Lists the classes that can be made by super class and class ID, starting with three built-in
 * ones. The built-in descriptors are made on first use and put in the list by the directory's
 * constructor; others come and go through AddClass and RemoveClass. One mutex guards the list, but
 * not the descriptors it points to, which must stay alive while listed or in use by a caller.
 */
#include "sdk/class_directory.h"

#include <algorithm>

#include "sdk/stand_in_texmaps.h"
#include "sdk/texmap.h"

namespace {

// The stand-in's own classes: public, made on the host heap, no modules behind them.
template <typename Object, SClass_ID SuperClass>
class StandInClassDesc : public ClassDesc {
 public:
  StandInClassDesc(const char* name, Class_ID id) : name(name), id(id) {}
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override {
    (void)loading;
    // Converted to Animatable* before it becomes void*, because the caller casts back to that type
    // and the base may lie at another address than the object. Without memory the result is
    // nullptr.
    return static_cast<Animatable*>(new (std::nothrow) Object());
  }
  const MCHAR* ClassName() override { return name; }
  SClass_ID SuperClassID() override { return SuperClass; }
  Class_ID ClassID() override { return id; }
  const MCHAR* Category() override { return "Host"; }
  const MCHAR* InternalName() override { return name; }

 private:
  const char* name;
  Class_ID id;
};

}  // namespace

ClassDesc* GetTextureOutputClassDesc() {
  static StandInClassDesc<TextureOutput, TEXOUTPUT_CLASS_ID> desc("Output", TextureOutput::StandInClassID());
  return &desc;
}

ClassDesc* GetConstantTexmapClassDesc() {
  static StandInClassDesc<ConstantTexmap, TEXMAP_CLASS_ID> desc("Constant", ConstantTexmap::StandInClassID());
  return &desc;
}

ClassDesc* GetImageTexmapClassDesc() {
  static StandInClassDesc<ImageTexmap, TEXMAP_CLASS_ID> desc("Image", ImageTexmap::StandInClassID());
  return &desc;
}

ClassDirectory::ClassDirectory()
    : classes{GetTextureOutputClassDesc(), GetConstantTexmapClassDesc(), GetImageTexmapClassDesc()} {}

ClassDirectory& ClassDirectory::Instance() {
  static ClassDirectory directory;
  return directory;
}

void ClassDirectory::AddClass(ClassDesc* cd) {
  if (cd == nullptr) return;
  const SClass_ID superClass = cd->SuperClassID();
  const Class_ID id = cd->ClassID();
  std::lock_guard lock(mutex);
  // A class with the same two IDs takes over the old entry's place, so indices and count stay as
  // they were. Adding the same descriptor twice changes nothing.
  for (ClassDesc*& listed : classes) {
    if (listed == cd) return;
    if (listed->SuperClassID() == superClass && listed->ClassID() == id) {
      listed = cd;
      return;
    }
  }
  classes.push_back(cd);
}

void ClassDirectory::RemoveClass(ClassDesc* cd) {
  std::lock_guard lock(mutex);
  // Matched by pointer, so removing a descriptor that was already replaced leaves its replacement
  // listed.
  classes.erase(std::remove(classes.begin(), classes.end(), cd), classes.end());
}

ClassDesc* ClassDirectory::FindClass(SClass_ID superClassId, const Class_ID& classId) {
  std::lock_guard lock(mutex);
  for (ClassDesc* cd : classes) {
    if (cd->SuperClassID() == superClassId && cd->ClassID() == classId) return cd;
  }
  return nullptr;
}

int ClassDirectory::Count() {
  std::lock_guard lock(mutex);
  return static_cast<int>(classes.size());
}

// Count and GetClass lock separately, so the list may shrink between them; a loop over indices
// must accept nullptr.
ClassDesc* ClassDirectory::GetClass(int index) {
  std::lock_guard lock(mutex);
  if (index < 0 || static_cast<std::size_t>(index) >= classes.size()) return nullptr;
  return classes[static_cast<std::size_t>(index)];
}
