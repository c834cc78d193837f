#pragma once
// The tool's host side: the loaded plug-in module, its class descriptor and the one map the tool works on,
// reached exactly as the host reaches them (exports, Create, the map's parameter block, scene files).

#include <memory>
#include <string>

#include "sdk/max_types.h"

class HeldFolder;
class PluginModule;
class ClassDesc;
class Texmap;
class IParamBlock2;
class ParamBlockDesc2;

class PluginSession {
 public:
  // The module file: $HUEWRIGHT_MODULE when set, otherwise huewright.dlt beside the running program.
  static std::string DefaultModulePath();

  // Loads the module (or shares it with the other sessions of the process that loaded the same path, as a host
  // loads a plug-in once for all its maps) and creates a map through its class descriptor; throws ToolError
  // (failure).
  explicit PluginSession(const std::string& modulePath);
  ~PluginSession();  // deletes the map before the module goes
  PluginSession(const PluginSession&) = delete;
  PluginSession& operator=(const PluginSession&) = delete;

  PluginModule& Module() { return *module_; }
  ClassDesc& Descriptor() { return *descriptor_; }
  Texmap& Map() { return *map_; }
  IParamBlock2& Block();
  ParamBlockDesc2& BlockDesc();
  HINSTANCE ModuleInstance();

  // Replaces the map by the one a scene file holds and reads the image files it names; throws ToolError (failure)
  // for unreadable, corrupt or foreign files, leaving the current map in place, and for image files not found.
  void LoadSceneFile(const std::string& path);
  // Saves the map (settings, texture output and sub-maps; image-file sub-maps by their names relative to the
  // scene) as a scene file; throws ToolError (failure).
  void SaveSceneFile(const std::string& path);
  // The same into the file `name` of a folder held open, `path` being where that is (for the images' names and
  // messages). With `replace` false an existing file is left alone and false returned.
  bool SaveSceneFileAt(const HeldFolder& folder, const std::string& name, const std::string& path, bool replace = true);

  // A string of the module's string table, copied ("" when missing).
  std::string ModuleString(int id);

  // A fresh map of the module's class (through Create), owned by the caller (delete through DeleteThis).
  Texmap* CreateMap();

 private:
  void AdoptMap(Texmap* map);

  std::shared_ptr<PluginModule> module_;
  ClassDesc* descriptor_ = nullptr;
  Texmap* map_ = nullptr;
};

// The folder of the running program's file (the tool's, or the test's).
std::string RunningProgramFolder();

// Deletes a host object through DeleteThis.
struct HostObjectDeleter {
  template <typename T>
  void operator()(T* object) const {
    if (object != nullptr) object->DeleteThis();
  }
};
