/*
 * Loads a plug-in library and undoes the loading again. Load checks the path, opens the library,
 * resolves its entry points, registers its resources, calls DllMain and then enters its classes in
 * the class directory. From the moment the PluginModule owns the handle, a failed step just
 * returns: the destructor takes back whatever was done, in roughly the opposite order. A
 * mutex-guarded set of open handles, shared by all modules, keeps each library to one
 * PluginModule.
 */
#include "sdk/module_loader.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <mutex>
#include <set>

#include "sdk/resource_section.h"
#include "sdk/class_directory.h"

namespace {

// dlopen hands back the same handle for a library that is already open; a second PluginModule over it would
// register its classes twice and detach it while the first still uses it.
std::mutex loadedMutex;
std::set<void*> loadedHandles;

std::string LastDlError() {
  // dlerror hands out its message once and then returns null, so it is read a single time and null
  // is handled.
  const char* message = dlerror();
  return message != nullptr ? message : "unknown error";
}

// dlsym on a handle also searches the libraries the module depends on; an entry point found there belongs to
// someone else (another module's DllMain, say) and must not be taken for the module's own.
void* FindOwnSymbol(void* handle, const char* name) {
  dlerror();
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) return nullptr;
  link_map* self = nullptr;
  link_map* owner = nullptr;
  Dl_info info{};
  if (dlinfo(handle, RTLD_DI_LINKMAP, &self) != 0) return nullptr;
  if (dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0) return nullptr;
  // Comparing link-map entries tells whether the symbol's address lies in this very library or in
  // one of its dependencies.
  return owner == self ? symbol : nullptr;
}

// Fn is not checked against the symbol's real signature; the caller must name the right type.
template <typename Fn>
Fn Resolve(void* handle, const char* name) {
  return reinterpret_cast<Fn>(FindOwnSymbol(handle, name));
}

}  // namespace

std::unique_ptr<PluginModule> PluginModule::Load(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& message) -> std::unique_ptr<PluginModule> {
    if (error != nullptr) *error = message;
    return nullptr;
  };
  if (path.empty()) return fail("no plug-in module path given");
  // The error_code overload reports trouble through the status instead of throwing, so an
  // unreadable path ends in the "not found" message.
  std::error_code fileError;
  const auto status = std::filesystem::status(path, fileError);
  if (!std::filesystem::exists(status)) return fail("plug-in module '" + path + "' not found");
  if (!std::filesystem::is_regular_file(status)) return fail("plug-in module '" + path + "' is not a file");

  // A name without a slash would make dlopen search the library path instead of opening this file.
  const std::string openPath = path.find('/') == std::string::npos ? "./" + path : path;
  dlerror();
  // RTLD_NOW makes unresolved functions fail here rather than at some later call; RTLD_LOCAL keeps
  // the module's symbols from satisfying those of libraries loaded afterwards.
  void* handle = dlopen(openPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return fail("'" + path + "' is not a loadable plug-in module: " + LastDlError());
  {
    std::lock_guard lock(loadedMutex);
    if (!loadedHandles.insert(handle).second) {
      // Gives back only the extra reference this dlopen took; the library stays open for the
      // PluginModule that already holds it.
      dlclose(handle);
      return fail("plug-in module '" + path + "' is already loaded");
    }
  }

  // The constructor is private, so std::make_unique cannot be used.
  std::unique_ptr<PluginModule> module(new PluginModule());
  module->path_ = path;
  module->handle_ = handle;
  module->description_ = Resolve<DescriptionFn>(handle, "LibDescription");
  module->numberClasses_ = Resolve<NumberClassesFn>(handle, "LibNumberClasses");
  module->classDesc_ = Resolve<ClassDescFn>(handle, "LibClassDesc");
  module->version_ = Resolve<VersionFn>(handle, "LibVersion");
  module->dllMain_ = Resolve<DllMainFn>(handle, "DllMain");
  const auto resources = Resolve<HostStandInResourcesFn>(handle, "HostStandInResources");

  // Checked before any entry point is called, so the pointers are non-null from here on.
  // HostStandInResources is not in the list because a module may have no resources.
  const std::pair<const char*, bool> required[] = {
      {"LibDescription", module->description_ != nullptr}, {"LibNumberClasses", module->numberClasses_ != nullptr},
      {"LibClassDesc", module->classDesc_ != nullptr},     {"LibVersion", module->version_ != nullptr},
      {"DllMain", module->dllMain_ != nullptr},
  };
  for (const auto& [name, found] : required) {
    if (!found) return fail("plug-in module '" + path + "' does not export " + name);
  }

  module->resources_ = resources != nullptr ? resources() : nullptr;
  module->instance_ = RegisterResourceModule(module->resources_, path.c_str());

  // Set before the call, so a module that returns FALSE still receives DLL_PROCESS_DETACH from the
  // destructor.
  module->attached_ = true;
  if (!module->dllMain_(module->instance_, DLL_PROCESS_ATTACH, nullptr)) {
    return fail("plug-in module '" + path + "' refused to load (DllMain returned FALSE)");
  }

  const int count = module->numberClasses_();
  if (count < 0) return fail("plug-in module '" + path + "' reports " + std::to_string(count) + " classes");
  for (int i = 0; i < count; ++i) {
    ClassDesc* desc = module->classDesc_(i);
    // If class 2 of 3 is missing, classes 0 and 1 are already in the directory; the destructor
    // removes them through classes_.
    if (desc == nullptr) {
      return fail("plug-in module '" + path + "' gives no class descriptor for class " + std::to_string(i) + " of " +
                  std::to_string(count));
    }
    ClassDirectory::Instance().AddClass(desc);
    module->classes_.push_back(desc);
  }
  return module;
}

void PluginModule::Detach() {
  // Last registered, first removed, and before DllMain is told to detach, while the descriptors'
  // code is still usable.
  for (auto it = classes_.rbegin(); it != classes_.rend(); ++it) ClassDirectory::Instance().RemoveClass(*it);
  classes_.clear();
  if (attached_) {
    // Cleared first, so a repeated Detach does not call DllMain again.
    attached_ = false;
    dllMain_(instance_, DLL_PROCESS_DETACH, nullptr);
  }
}

PluginModule::~PluginModule() {
  Detach();
  UnregisterResourceModule(instance_);
  if (handle_ != nullptr) {
    {
      std::lock_guard lock(loadedMutex);
      // The handle must leave the set before dlclose: afterwards the system may reuse its value
      // for another library, which Load would then refuse as already loaded.
      loadedHandles.erase(handle_);
    }
    dlclose(handle_);
  }
}

const char* PluginModule::LibDescription() { return description_(); }
int PluginModule::LibNumberClasses() { return numberClasses_(); }
// The index goes straight to the module without a range check; Classes() holds the descriptors
// gathered at load.
ClassDesc* PluginModule::LibClassDesc(int index) { return classDesc_(index); }
ULONG PluginModule::LibVersion() { return version_(); }
HINSTANCE PluginModule::Instance() { return instance_; }
