/*
 * Keeps a mutex-guarded table of module records and searches the string and dialog tables they
 * point at. The address of a record serves as the instance handle, and a handle is looked up as a
 * key before anything is read through it. The table owns the records but not their resource
 * sections.
 */
#include "sdk/resource_section.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

// The record behind a module instance. Instances are only ever handed out by the registry below, so a lookup
// can tell a live instance from a stale or foreign pointer.
struct HINSTANCE__ {
  const ResourceSection* resources;
  std::string name;
};

namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<HINSTANCE, std::unique_ptr<HINSTANCE__>> modules;
};

// The table is built on first use, so a module that registers during static initialisation finds
// it ready.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

HINSTANCE RegisterResourceModule(const ResourceSection* resources, const char* name) {
  auto record = std::make_unique<HINSTANCE__>(HINSTANCE__{resources, name != nullptr ? name : ""});
  // The address is taken before the move below empties the unique_ptr; moving ownership does not
  // change it.
  HINSTANCE instance = record.get();
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.modules.emplace(instance, std::move(record));
  return instance;
}

void UnregisterResourceModule(HINSTANCE instance) {
  if (instance == nullptr) return;
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.modules.erase(instance);
}

bool IsResourceModule(HINSTANCE instance) {
  if (instance == nullptr) return false;
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  return registry.modules.count(instance) != 0;
}

const ResourceSection* GetResourceSection(HINSTANCE instance) {
  if (instance == nullptr) return nullptr;
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  auto found = registry.modules.find(instance);
  return found != registry.modules.end() ? found->second->resources : nullptr;
}

// The text belongs to the record, so the pointer is good only until the instance is unregistered;
// the lock does not cover the caller's use of it.
const char* ResourceModuleName(HINSTANCE instance) {
  if (instance == nullptr) return "";
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  auto found = registry.modules.find(instance);
  return found != registry.modules.end() ? found->second->name.c_str() : "";
}

// A null section is accepted so that FindDialogResource can pass on the result for an unknown
// instance. With duplicate IDs the first entry wins.
const DialogResource* FindDialogInSection(const ResourceSection* section, int id) {
  if (section == nullptr || section->dialogs == nullptr) return nullptr;
  for (int i = 0; i < section->dialogCount; ++i) {
    if (section->dialogs[i].id == id) return &section->dialogs[i];
  }
  return nullptr;
}

const char* FindStringInSection(const ResourceSection* section, UINT id) {
  if (section == nullptr || section->strings == nullptr) return nullptr;
  for (int i = 0; i < section->stringCount; ++i) {
    if (section->strings[i].id == id) return section->strings[i].text;
  }
  return nullptr;
}

const DialogResource* FindDialogResource(HINSTANCE instance, int id) {
  return FindDialogInSection(GetResourceSection(instance), id);
}

const char* FindResourceString(HINSTANCE instance, UINT id) {
  return FindStringInSection(GetResourceSection(instance), id);
}
