/*
 * Loads the plug-in module and owns one map made from its first class. The constructor checks the
 * module, its class and a new map in turn and throws at the first failure. Maps enter the session
 * through AdoptMap, and both sources, CreateMap and LoadSceneFile, first check that the map has a
 * first block with a description. Block and BlockDesc rely on that and dereference without a test.
 */
#include "tools/session/plugin_session.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "sdk/class_desc.h"
#include "sdk/module_loader.h"
#include "sdk/param_block.h"
#include "sdk/scene_io.h"
#include "sdk/texmap.h"
#include "tools/images/image_file_texmap.h"
#include "tools/common/tool_error.h"

// readlink adds no terminating zero, so the string is built from the returned length.
// "/opt/tools/bin/app" gives "/opt/tools/bin"; if the link cannot be read, the current folder "."
// is used.
std::string RunningProgramFolder() {
  std::vector<char> buffer(4096);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return ".";
  std::string path(buffer.data(), static_cast<std::size_t>(length));
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

namespace {

// A void pointer carries no type, so it is first cast back to the Animatable base; only then can
// dynamic_cast test whether the object is a Texmap.
Texmap* AsTexmap(void* created) {
  if (created == nullptr) return nullptr;
  return dynamic_cast<Texmap*>(static_cast<Animatable*>(created));
}

// The stand-in refuses to load one module twice, so sessions of one process share it; it is unloaded with the last.
std::shared_ptr<PluginModule> SharedModule(const std::string& path, std::string* error) {
  // The map holds weak pointers, so it does not keep a module loaded by itself. The lock also
  // covers the load, so two threads asking for the same path cannot both load it.
  static std::mutex mutex;
  static std::map<std::string, std::weak_ptr<PluginModule>> loaded;
  std::lock_guard lock(mutex);
  if (auto module = loaded[path].lock()) return module;
  std::shared_ptr<PluginModule> module = PluginModule::Load(path, error);
  if (module) loaded[path] = module;
  return module;
}

}  // namespace

std::string PluginSession::DefaultModulePath() {
  // A variable that is set but empty counts as not set.
  if (const char* fromEnvironment = std::getenv("HUEWRIGHT_MODULE"); fromEnvironment != nullptr && *fromEnvironment) {
    return fromEnvironment;
  }
  return RunningProgramFolder() + "/huewright.dlt";
}

PluginSession::PluginSession(const std::string& modulePath) {
  ImageFileTexmap::RegisterClass();
  const std::string fix = "reinstall the tool with its plug-in module huewright.dlt beside it, or set HUEWRIGHT_MODULE";
  std::string error;
  module_ = SharedModule(modulePath, &error);
  if (!module_) throw Failure("cannot load the plug-in module \"" + modulePath + "\": " + error, fix);
  // The class count is tested first, so class 0 is asked for only when there is one. The same
  // condition stores the descriptor that the rest of the session uses.
  if (module_->LibNumberClasses() < 1 || (descriptor_ = module_->LibClassDesc(0)) == nullptr) {
    throw Failure("the plug-in module \"" + modulePath + "\" offers no class", fix);
  }
  if (descriptor_->SuperClassID() != TEXMAP_CLASS_ID) {
    throw Failure("the plug-in module \"" + modulePath + "\" offers no texture map", fix);
  }
  Texmap* map = CreateMap();
  if (map == nullptr) throw Failure("the plug-in module \"" + modulePath + "\" could not create its map", fix);
  AdoptMap(map);
}

PluginSession::~PluginSession() {
  if (map_ != nullptr) map_->DeleteThis();
  map_ = nullptr;
}

// The caller owns the returned map. A map without a usable first block is deleted here and
// reported as nullptr, so callers need only one test.
Texmap* PluginSession::CreateMap() {
  Texmap* map = AsTexmap(descriptor_->Create(FALSE));
  if (map != nullptr && (map->GetParamBlock(0) == nullptr || map->GetParamBlock(0)->GetDesc() == nullptr)) {
    map->DeleteThis();
    return nullptr;
  }
  return map;
}

// Takes ownership and deletes the map held before, so references to the old map or its block are
// invalid afterwards. The map passed in must not be the one already held.
void PluginSession::AdoptMap(Texmap* map) {
  if (map_ != nullptr) map_->DeleteThis();
  map_ = map;
}

IParamBlock2& PluginSession::Block() { return *map_->GetParamBlock(0); }

ParamBlockDesc2& PluginSession::BlockDesc() { return *Block().GetDesc(); }

HINSTANCE PluginSession::ModuleInstance() { return descriptor_->HInstance(); }

std::string PluginSession::ModuleString(int id) {
  char buffer[256];
  const int length = LoadStringA(ModuleInstance(), static_cast<UINT>(id), buffer, static_cast<int>(sizeof buffer));
  return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

void PluginSession::LoadSceneFile(const std::string& path) {
  const std::string fix = "give a scene file written by huewright render --save-scene";
  if (access(path.c_str(), R_OK) != 0) {
    throw InputMissing("cannot read scene \"" + path + "\": no such readable file", "check the path");
  }
  ReferenceTarget* root = nullptr;
  std::string error;
  if (LoadScene(path, root, &error) != IO_OK || root == nullptr) {
    // A failed load may still have left a root object, which nobody else owns at this point.
    if (root != nullptr) root->DeleteThis();
    throw InputDamaged("cannot load scene \"" + path + "\": " + (error.empty() ? "unreadable scene file" : error), fix);
  }
  Texmap* map = dynamic_cast<Texmap*>(root);
  // The class is compared with the module's own, so a scene holding another kind of texture map is
  // refused even though the cast succeeds.
  if (map == nullptr || map->ClassID() != descriptor_->ClassID() || map->GetParamBlock(0) == nullptr ||
      map->GetParamBlock(0)->GetDesc() == nullptr) {
    root->DeleteThis();
    throw InputDamaged("scene \"" + path + "\" holds no Huewright map", fix);
  }
  // Reached only after all checks of the scene's map, so a refused scene leaves the session's
  // current map in place. The image files are loaded after this, into the map the session already
  // owns.
  AdoptMap(map);
  LoadImageFiles(*map_, path);
}

// Returns false in one case only: replace is off and the name already exists, so the caller can
// try another name. Other failures throw.
bool PluginSession::SaveSceneFileAt(const HeldFolder& folder, const std::string& name, const std::string& path,
                                    bool replace) {
  NameImageFilesFor(*map_, path);
  std::string error;
  int errorNumber = 0;
  if (SaveSceneAt(folder, name, map_, &error, path, replace, &errorNumber) == IO_OK) return true;
  if (!replace && errorNumber == EEXIST) return false;
  throw Failure("cannot save scene \"" + path + "\": " + (error.empty() ? "write failed" : error),
                "choose a scene path in an existing, writable folder");
}

void PluginSession::SaveSceneFile(const std::string& path) {
  // Must come before the save, since it works on the map that SaveScene then writes.
  NameImageFilesFor(*map_, path);
  std::string error;
  if (SaveScene(path, map_, &error) != IO_OK) {
    throw OutputFailed("cannot save scene \"" + path + "\": " + (error.empty() ? "write failed" : error),
                  "choose a scene path in an existing, writable folder");
  }
}
