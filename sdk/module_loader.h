#pragma once
// Loads a plug-in module (a shared library) the way the host does: its four exports by plain name, its
// resources, its entry point, and its classes in the class directory for as long as the module is loaded.

#include <memory>
#include <string>
#include <vector>

#include "sdk/windows_stand_in.h"

class ClassDesc;
struct ResourceSection;

class PluginModule {
 public:
  // nullptr and a one-line message in *error (if given) when the file is missing, is not a loadable module,
  // lacks an export, refuses to attach, or describes its classes wrongly.
  static std::unique_ptr<PluginModule> Load(const std::string& path, std::string* error);

  // Takes the module's classes out of the class directory, calls DllMain(DLL_PROCESS_DETACH), unloads it.
  // Objects made from the module's classes must be gone by then.
  ~PluginModule();
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  const char* LibDescription();
  int LibNumberClasses();
  ClassDesc* LibClassDesc(int index);
  ULONG LibVersion();
  HINSTANCE Instance();

  const std::string& Path() const { return path_; }
  // The descriptors registered at load, in LibClassDesc order.
  const std::vector<ClassDesc*>& Classes() const { return classes_; }
  // The module's resource section, or nullptr when it exports none.
  const ResourceSection* Resources() const { return resources_; }

 private:
  using DescriptionFn = const char* (*)();
  using NumberClassesFn = int (*)();
  using ClassDescFn = ClassDesc* (*)(int);
  using VersionFn = ULONG (*)();
  using DllMainFn = BOOL (*)(HINSTANCE, DWORD, LPVOID);

  PluginModule() = default;
  void Detach();

  std::string path_;
  void* handle_ = nullptr;
  HINSTANCE instance_ = nullptr;
  const ResourceSection* resources_ = nullptr;
  DescriptionFn description_ = nullptr;
  NumberClassesFn numberClasses_ = nullptr;
  ClassDescFn classDesc_ = nullptr;
  VersionFn version_ = nullptr;
  DllMainFn dllMain_ = nullptr;
  bool attached_ = false;
  std::vector<ClassDesc*> classes_;
};
