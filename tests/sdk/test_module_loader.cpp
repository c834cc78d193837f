// PluginModule over the generic test module (tests/sdk/test_module): exports, the entry point's order against
// class registration, resources by instance, and the errors for files that are not usable modules.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sdk/class_desc.h"
#include "sdk/class_directory.h"
#include "sdk/module_loader.h"
#include "sdk/reference.h"
#include "sdk/resource_section.h"

namespace {

namespace fs = std::filesystem;

// The fixture libraries are looked up beside the running executable, so the tests do not depend on
// the working directory. The /proc link is specific to Linux.
fs::path BinaryDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// Must stay equal to the constant of the same name in test_plugin_module.cpp, since the directory
// lookups here go by this value.
const Class_ID kTestThingClassId(0x7E570001, 0x7E570002);

using ObserverFn = void (*)(const char*, HINSTANCE, void*);
using SetObserverFn = void (*)(ObserverFn, void*);
using SetBehaviourFn = void (*)(BOOL, int);

// What the module reported, and what the host's state was at each report.
struct Event {
  std::string name;
  HINSTANCE instance;
  bool classRegistered;
  std::string string1;  // LoadStringA(instance, 1) at that moment
};

// Runs inside the module's own call to the observer, so the directory and the resources are
// sampled at the very moment of the event. The context is the fixture's events vector.
void Record(const char* name, HINSTANCE instance, void* context) {
  char buffer[64] = "";
  LoadStringA(instance, 1, buffer, sizeof buffer);
  const bool registered = ClassDirectory::Instance().FindClass(REF_TARGET_CLASS_ID, kTestThingClassId) != nullptr;
  // The name and the string are copied into the event, so the records do not depend on this stack
  // buffer or on the module's memory.
  static_cast<std::vector<Event>*>(context)->push_back(Event{name, instance, registered, buffer});
}

std::vector<std::string> Names(const std::vector<Event>& events) {
  std::vector<std::string> names;
  for (const Event& e : events) names.push_back(e.name);
  return names;
}

// Holds the test module open beside the loader so the test can watch it before, during and after a load:
// dlopen hands the loader the same library, whose state then outlives the PluginModule.
class TestModule : public ::testing::Test {
 protected:
  // Order matters: the observer and the behaviour are set through this first handle before a test
  // calls PluginModule::Load, so even the attach call is seen.
  void SetUp() override {
    path = (BinaryDir() / "libtest_plugin_module.so").string();
    watch = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(watch, nullptr) << dlerror();
    auto setObserver = reinterpret_cast<SetObserverFn>(dlsym(watch, "TestModuleSetObserver"));
    setBehaviour = reinterpret_cast<SetBehaviourFn>(dlsym(watch, "TestModuleSetBehaviour"));
    ASSERT_NE(setObserver, nullptr);
    ASSERT_NE(setBehaviour, nullptr);
    setObserver(&Record, &events);
    // The library's variables keep their values for as long as it stays loaded, so the normal
    // behaviour is set explicitly.
    setBehaviour(TRUE, 1);
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so the library may not have
    // been opened.
    if (watch != nullptr) {
      // The observer is removed because its context, the events vector, dies with the fixture.
      reinterpret_cast<SetObserverFn>(dlsym(watch, "TestModuleSetObserver"))(nullptr, nullptr);
      setBehaviour(TRUE, 1);
      dlclose(watch);
    }
  }

  std::string path;
  void* watch = nullptr;
  SetBehaviourFn setBehaviour = nullptr;
  std::vector<Event> events;
};

TEST_F(TestModule, LoadAttachesThenRegistersAndUnloadReversesIt) {
  // The count is compared with this starting value because earlier loads in the same process may
  // have raised it already.
  const int commonControlsBefore = CommonControlsInitCount();
  std::string error;
  std::unique_ptr<PluginModule> module = PluginModule::Load(path, &error);
  ASSERT_NE(module, nullptr) << error;
  EXPECT_EQ(error, "");
  HINSTANCE instance = module->Instance();
  ASSERT_NE(instance, nullptr);

  const std::vector<std::string> loadOrder = {"DllMain attach", "LibNumberClasses", "LibClassDesc 0"};
  ASSERT_EQ(Names(events), loadOrder);
  EXPECT_EQ(events[0].instance, instance);
  EXPECT_FALSE(events[0].classRegistered) << "classes are registered only after the entry point ran";
  EXPECT_EQ(events[0].string1, "Generic test module") << "resources must be reachable from the entry point on";
  // The one extra call is the InitCommonControls in the module's DllMain on attach.
  EXPECT_EQ(CommonControlsInitCount(), commonControlsBefore + 1);

  // The exports, through the loader.
  EXPECT_STREQ(module->LibDescription(), "Generic test module");
  EXPECT_EQ(module->LibNumberClasses(), 1);
  EXPECT_EQ(module->LibVersion(), 0x12345678ul);
  // The module hands out the address of a static object, so later calls, the class list and the
  // directory can be compared with this pointer.
  ClassDesc* desc = module->LibClassDesc(0);
  ASSERT_NE(desc, nullptr);
  EXPECT_EQ(module->LibClassDesc(1), nullptr);
  EXPECT_EQ(module->Classes(), std::vector<ClassDesc*>{desc});
  EXPECT_NE(module->Resources(), nullptr);

  // The host finds the class in its directory and makes objects of it.
  EXPECT_EQ(ClassDirectory::Instance().FindClass(REF_TARGET_CLASS_ID, kTestThingClassId), desc);
  EXPECT_EQ(desc->HInstance(), instance);
  EXPECT_STREQ(desc->ClassName(), "TestThing");
  EXPECT_STREQ(desc->Category(), "Test Classes");
  Animatable* thing = static_cast<Animatable*>(desc->Create(FALSE));
  ASSERT_NE(thing, nullptr);
  EXPECT_EQ(thing->ClassID(), kTestThingClassId);
  // The object goes before the module is unloaded, because its virtual functions live in the
  // library's code.
  thing->DeleteThis();

  // Drops the load's events, so that what follows belongs to the unload alone.
  events.clear();
  // Destroying the PluginModule unloads it. The fixture's own handle keeps the library mapped, so
  // the observer and its events remain usable.
  module.reset();
  ASSERT_EQ(Names(events), std::vector<std::string>{"DllMain detach"});
  EXPECT_FALSE(events[0].classRegistered) << "classes leave the directory before the entry point detaches";
  EXPECT_EQ(events[0].string1, "Generic test module") << "resources stay reachable during the detach";
  EXPECT_EQ(ClassDirectory::Instance().FindClass(REF_TARGET_CLASS_ID, kTestThingClassId), nullptr);
  // After the unload the handle is only compared as a value and must no longer count as a source
  // of resources.
  EXPECT_FALSE(IsResourceModule(instance));
}

TEST_F(TestModule, ASecondLoadOfTheSameModuleIsRefused) {
  std::string error;
  auto first = PluginModule::Load(path, &error);
  ASSERT_NE(first, nullptr) << error;
  // Only events of the second attempt may count. The first module is destroyed at the end of the
  // test body, before TearDown, so its detach is still recorded into a live vector.
  events.clear();
  auto second = PluginModule::Load(path, &error);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(error.find("already loaded"), std::string::npos) << error;
  EXPECT_TRUE(events.empty()) << "the module must not be attached twice";
  EXPECT_NE(ClassDirectory::Instance().FindClass(REF_TARGET_CLASS_ID, kTestThingClassId), nullptr)
      << "the refused load must not unregister the first load's classes";
}

TEST_F(TestModule, FailuresAfterAttachDetachAndRegisterNothing) {
  struct Case {
    BOOL attach;
    int classes;
    const char* message;
    std::vector<std::string> events;
  };
  // A refused attach is still followed by a detach. A count of 2 fails at index 1, after class 0
  // has been handed over, and class 0 must not stay registered. A count of -1 is rejected before
  // any descriptor is asked for.
  const Case cases[] = {
      {FALSE, 1, "refused to load", {"DllMain attach", "DllMain detach"}},
      {TRUE, 2, "no class descriptor for class 1 of 2",
       {"DllMain attach", "LibNumberClasses", "LibClassDesc 0", "LibClassDesc other", "DllMain detach"}},
      {TRUE, -1, "reports -1 classes", {"DllMain attach", "LibNumberClasses", "DllMain detach"}},
  };
  for (const Case& c : cases) {
    events.clear();
    // Takes effect before the load because the fixture's handle and the loader share the same
    // library and so the same variables.
    setBehaviour(c.attach, c.classes);
    std::string error;
    EXPECT_EQ(PluginModule::Load(path, &error), nullptr);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_NE(error.find(path), std::string::npos) << "the message names the module: " << error;
    EXPECT_EQ(Names(events), c.events) << c.message;
    // The directory must already be free of the class when the detach arrives, not just after Load
    // has returned.
    for (const Event& e : events) {
      if (e.name == "DllMain detach") {
        EXPECT_FALSE(e.classRegistered) << c.message;
      }
    }
    EXPECT_EQ(ClassDirectory::Instance().FindClass(REF_TARGET_CLASS_ID, kTestThingClassId), nullptr) << c.message;
  }
  // A clean load still works afterwards.
  setBehaviour(TRUE, 1);
  std::string error;
  // The returned pointer is a temporary, so the module is unloaded again by the end of this
  // statement.
  EXPECT_NE(PluginModule::Load(path, &error), nullptr) << error;
}

TEST(PluginModuleErrors, FilesThatAreNotUsableModules) {
  // The process ID keeps the folders of test runs in parallel processes apart.
  const fs::path dir = fs::temp_directory_path() / ("module_loader_test_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path text = dir / "notes.dlt";
  std::ofstream(text) << "not a shared library\n";

  struct Case {
    std::string path;
    std::string message;
  };
  // The cases go from a path that does not exist, through a folder and a text file, to real
  // libraries that lack an export. The module without LibClassDesc does have the other exports, so
  // the message has to name exactly the missing one.
  const Case cases[] = {
      {(dir / "absent.dlt").string(), "not found"},
      {dir.string(), "is not a file"},
      {text.string(), "is not a loadable plug-in module"},
      {(BinaryDir() / "libtest_plugin_module_no_class_desc.so").string(), "does not export LibClassDesc"},
      // A library with resources but none of the module exports.
      {(BinaryDir() / "librc_fixture_resources.so").string(), "does not export LibDescription"},
      {"", "no plug-in module path given"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(PluginModule::Load(c.path, &error), nullptr) << c.path;
    EXPECT_NE(error.find(c.message), std::string::npos) << "for '" << c.path << "': " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line expected: " << error;
  }
  EXPECT_EQ(PluginModule::Load(text.string(), nullptr), nullptr) << "a null error pointer is allowed";
  fs::remove_all(dir);
}

}  // namespace
