// The host's view of the module: its exports, its entry point, its class descriptor and its strings.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "sdk/class_directory.h"
#include "sdk/custom_controls.h"
#include "sdk/resource_section.h"
#include "tests/plugin/plugin_support.h"

namespace plugin_test {
namespace {

using ModuleEntryTest = PluginTest;

// The functions the host calls before it knows anything of the module: how many classes there are,
// for which version it was built, the class descriptors and a description.
TEST_F(ModuleEntryTest, ExportsAnswerTheHost) {
  PluginModule& module = *Module();
  EXPECT_EQ(module.LibNumberClasses(), 1);
  EXPECT_EQ(module.LibVersion(), 0x2EE02100UL);
  // The same number again in decimal: 0x2EE0 * 65536 + 0x2100 is 786432000 + 8448.
  EXPECT_EQ(module.LibVersion(), 786440448UL);
  ClassDesc* first = module.LibClassDesc(0);
  ASSERT_NE(first, nullptr);
  // Asked twice, the export must hand out the same descriptor, since the host keeps the pointer.
  EXPECT_EQ(module.LibClassDesc(0), first);
  // There is one class, so 1 is the first index past the end. It and a negative index must give
  // null.
  EXPECT_EQ(module.LibClassDesc(1), nullptr);
  EXPECT_EQ(module.LibClassDesc(-1), nullptr);
  ASSERT_NE(module.LibDescription(), nullptr);
  EXPECT_STRNE(module.LibDescription(), "");
}

// Saved scenes find the class by its superclass and class ID, so these numbers may not change.
// They are written out here instead of being taken from the module.
TEST_F(ModuleEntryTest, DescriptorIdentifiesTheTextureMapClass) {
  ClassDesc2& desc = *PrismelDesc();
  EXPECT_EQ(desc.IsPublic(), 1);
  EXPECT_EQ(desc.SuperClassID(), 3088UL);
  EXPECT_EQ(desc.ClassID(), Class_ID(0x9365CA45UL, 0x85475575UL));
  EXPECT_STREQ(desc.ClassName(), "Huewright");
  EXPECT_STREQ(desc.Category(), "QorTexMaps");
  EXPECT_STREQ(desc.InternalName(), "Huewright");
  EXPECT_EQ(desc.HInstance(), Module()->Instance());
  // The lookup must lead to this very descriptor, not to another one with equal IDs.
  EXPECT_EQ(ClassDirectory::Instance().FindClass(TEXMAP_CLASS_ID, desc.ClassID()), &desc);
}

// A name is only good until the next one is asked for: the second call overwrites the text that
// the first pointer still leads to. Callers must copy or compare a name at once.
TEST_F(ModuleEntryTest, NamesShareOneStringBuffer) {
  ClassDesc2& desc = *PrismelDesc();
  const char* className = desc.ClassName();
  ASSERT_NE(className, nullptr);
  EXPECT_STREQ(className, "Huewright");
  const char* category = desc.Category();
  EXPECT_EQ(category, className) << "both names come from the one shared buffer";
  EXPECT_STREQ(className, "QorTexMaps");
}

// A copy of the module file is a module of its own to the dynamic loader, with its own static objects, so its
// entry point can be watched from before its first call.
class FreshModuleCopy {
 public:
  FreshModuleCopy() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    // The process ID in the name keeps test runs at the same time from replacing each other's
    // file. A file left by an earlier process with the same ID is overwritten.
    path = (dir / ("huewright_copy_" + std::to_string(::getpid()) + ".dlt")).string();
    std::filesystem::copy_file(HUEWRIGHT_MODULE_PATH, path, std::filesystem::copy_options::overwrite_existing);
    // RTLD_NOW makes an unresolved symbol fail here rather than at some later call, and RTLD_LOCAL
    // keeps the copy's symbols from being used to resolve those of other libraries.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  ~FreshModuleCopy() {
    // Unloaded first, then removed. The form of remove that takes an error code is used so that a
    // file that cannot be deleted does not throw from the destructor.
    if (handle != nullptr) dlclose(handle);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  FreshModuleCopy(const FreshModuleCopy&) = delete;
  FreshModuleCopy& operator=(const FreshModuleCopy&) = delete;

  template <class F>
  F Symbol(const char* name) const {
    // A missing export gives a null pointer, so the test checks each one before calling it.
    return reinterpret_cast<F>(dlsym(handle, name));
  }

  std::string path;
  void* handle = nullptr;
};

// Follows one module through its entry point calls: nothing recorded, a first attach, then thread
// attach and detach with changing instances. Each call must record its instance, but the controls
// are set up on the first alone.
TEST_F(ModuleEntryTest, EntryPointRecordsTheInstanceAndInitialisesControlsOnce) {
  // Declared first and so destroyed last. The function pointers and the descriptor below lie in
  // the copy and are valid only while it stays loaded.
  FreshModuleCopy copy;
  ASSERT_NE(copy.handle, nullptr) << dlerror();
  const auto libClassDesc = copy.Symbol<ClassDesc* (*)(int)>("LibClassDesc");
  const auto libDescription = copy.Symbol<const char* (*)()>("LibDescription");
  const auto dllMain = copy.Symbol<BOOL (*)(HINSTANCE, DWORD, LPVOID)>("DllMain");
  const auto resources = copy.Symbol<HostStandInResourcesFn>("HostStandInResources");
  ASSERT_NE(libClassDesc, nullptr);
  ASSERT_NE(libDescription, nullptr);
  ASSERT_NE(dllMain, nullptr);
  ASSERT_NE(resources, nullptr);
  ClassDesc* desc = libClassDesc(0);
  ASSERT_NE(desc, nullptr);
  // Had the loader returned the module that is already loaded, its entry point would have run
  // before and the checks below would say nothing.
  ASSERT_NE(desc, Module()->LibClassDesc(0)) << "the copy must have static objects of its own";

  // Before the entry point: no instance, so no strings, but the fixed internal name.
  EXPECT_EQ(desc->HInstance(), nullptr);
  EXPECT_EQ(desc->ClassName(), nullptr);
  EXPECT_EQ(desc->Category(), nullptr);
  EXPECT_EQ(libDescription(), nullptr);
  EXPECT_STREQ(desc->InternalName(), "Huewright");
  {
    // Names asked of a map meanwhile come back empty rather than from a null text.
    HostPtr<Animatable> early(static_cast<Animatable*>(desc->Create(FALSE)));
    ASSERT_NE(early, nullptr);
    // Starts with text in it, so an empty result shows that the call really cleared the name and
    // did not just leave it alone.
    MSTR name = "stale";
    early->GetClassName(name);
    EXPECT_EQ(name, "");
    EXPECT_EQ(early->SubAnimName(0), "");
    EXPECT_EQ(early->SubAnimName(1), "");
  }

  // The same resources are registered twice to get two different instances, so a change of the
  // recorded one can be seen.
  HINSTANCE first = RegisterResourceModule(resources(), copy.path.c_str());
  HINSTANCE second = RegisterResourceModule(resources(), copy.path.c_str());
  // The host's counters cover the whole process, and the main module may have added to them
  // already, so only the differences are compared.
  const int customBefore = CustomControlsInitCount();
  const int commonBefore = CommonControlsInitCount();

  EXPECT_EQ(dllMain(first, DLL_PROCESS_ATTACH, nullptr), TRUE);
  EXPECT_EQ(desc->HInstance(), first);
  EXPECT_STREQ(desc->ClassName(), "Huewright");
  EXPECT_EQ(CustomControlsInitCount(), customBefore + 1);
  EXPECT_EQ(CommonControlsInitCount(), commonBefore + 1);

  // The reason differs but the instance is still recorded: first gives way to second here, and
  // comes back with the detach below.
  EXPECT_EQ(dllMain(second, DLL_THREAD_ATTACH, nullptr), TRUE);
  EXPECT_EQ(desc->HInstance(), second);
  EXPECT_EQ(dllMain(first, DLL_THREAD_DETACH, nullptr), TRUE);
  EXPECT_EQ(desc->HInstance(), first);
  EXPECT_EQ(CustomControlsInitCount(), customBefore + 1) << "controls are initialised on the first call only";
  EXPECT_EQ(CommonControlsInitCount(), commonBefore + 1);

  EXPECT_EQ(dllMain(first, DLL_PROCESS_DETACH, nullptr), TRUE);
  // Released after the last call into the entry point, since the descriptor looks its strings up
  // through the recorded instance.
  UnregisterResourceModule(second);
  UnregisterResourceModule(first);
}

TEST_F(ModuleEntryTest, CreateGivesACompleteMapWhetherLoadingOrNot) {
  // The host passes TRUE when it creates a map to load a file into. Such a map must also have its
  // block, output and starting colours, and not wait for the loader to supply them.
  for (BOOL loading : {FALSE, TRUE}) {
    SCOPED_TRACE(loading ? "Create(TRUE)" : "Create(FALSE)");
    HostPtr<Texmap> map = CreateMap(loading);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->SuperClassID(), TEXMAP_CLASS_ID);
    EXPECT_EQ(map->ClassID(), Class_ID(0x9365CA45UL, 0x85475575UL));
    EXPECT_NE(dynamic_cast<TextureOutput*>(map->GetReference(0)), nullptr);
    ASSERT_NE(map->GetParamBlock(0), nullptr);
    EXPECT_TRUE(SameColor(Block(*map).GetColor(Param(Block(*map), "color1")), Color(1.0f, 0.0f, 0.0f)));
  }
}

}  // namespace
}  // namespace plugin_test
