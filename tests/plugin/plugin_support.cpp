/*
 * Keeps one loaded module in a file-level pointer for the whole test process and builds the shared
 * test helpers on it. A gtest environment fills the pointer before the tests run; from there the
 * path goes to the class descriptor, to a map made by it, and to that map's parameter block and
 * parameter IDs. The base fixture compares the host's live-object count at its construction and
 * destruction, so whatever a test makes must be gone by then.
 */
#include "tests/plugin/plugin_support.h"

#include <cstring>
#include <stdexcept>
#include <ostream>

#include "sdk/reference.h"

namespace plugin_test {

namespace {

std::unique_ptr<PluginModule> loadedModule;
std::string loadError;

// Loads the module before the first test and unloads it after the last, when every map is gone.
class ModuleEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { loadedModule = PluginModule::Load(HUEWRIGHT_MODULE_PATH, &loadError); }
  void TearDown() override { loadedModule.reset(); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ModuleEnvironment);

}  // namespace

PluginModule* Module() { return loadedModule.get(); }

const std::string& LoadError() { return loadError; }

ClassDesc2* PrismelDesc() {
  if (loadedModule == nullptr || loadedModule->LibNumberClasses() < 1) return nullptr;
  return dynamic_cast<ClassDesc2*>(loadedModule->LibClassDesc(0));
}

HostPtr<Texmap> CreateMap(BOOL loading) {
  ClassDesc2* desc = PrismelDesc();
  if (desc == nullptr) return nullptr;
  void* made = desc->Create(loading);
  if (made == nullptr) return nullptr;
  // dynamic_cast cannot start from void*, so the pointer is first taken as an Animatable* and only
  // then tested for being a Texmap.
  Animatable* object = static_cast<Animatable*>(made);
  Texmap* map = dynamic_cast<Texmap*>(object);
  if (map == nullptr) {
    // No HostPtr owns the object yet, so this early return has to delete it itself.
    object->DeleteThis();
    return nullptr;
  }
  return HostPtr<Texmap>(map);
}

IParamBlock2& Block(Texmap& map) {
  IParamBlock2* block = map.GetParamBlock(0);
  if (block == nullptr) throw std::runtime_error("map without a parameter block");
  return *block;
}

ParamID Param(IParamBlock2& block, const char* internalName) {
  const ParamID id = block.FindParamByName(internalName);
  // A missing name is not fatal here: the failure is recorded and the caller still receives -1.
  EXPECT_NE(id, -1) << "no parameter named " << internalName;
  return id;
}

// Compares bytes, not values: 0.0f and -0.0f differ, while NaNs with the same bits match.
bool SameColor(const AColor& x, const AColor& y) { return std::memcmp(&x, &y, sizeof(AColor)) == 0; }

bool SameColor(const Color& x, const Color& y) { return std::memcmp(&x, &y, sizeof(Color)) == 0; }

PluginTest::PluginTest() : liveObjectsAtStart(HostHeapLiveObjects()) {}

PluginTest::~PluginTest() {
  EXPECT_EQ(HostHeapLiveObjects(), liveObjectsAtStart) << "host objects leaked or deleted twice";
}

void PluginTest::SetUp() {
  ASSERT_NE(Module(), nullptr) << LoadError();
  ASSERT_NE(PrismelDesc(), nullptr);
}

}  // namespace plugin_test

void PrintTo(const AColor& c, std::ostream* os) { *os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")"; }

void PrintTo(const Color& c, std::ostream* os) { *os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

void PrintTo(const Interval& i, std::ostream* os) { *os << "[" << i.Start() << ", " << i.End() << "]"; }
