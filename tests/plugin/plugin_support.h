#pragma once
// The plug-in module as the host sees it: loaded once per test process through the host's module loader, its
// class found by the host's class descriptor, maps made and deleted the host's way.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "sdk/class_desc.h"
#include "sdk/module_loader.h"
#include "sdk/param_block.h"
#include "sdk/stand_in_texmaps.h"
#include "sdk/texmap.h"

namespace plugin_test {

// The loaded module, or nullptr (with the loader's message in LoadError()) when it failed to load.
PluginModule* Module();
const std::string& LoadError();
// The module's one class descriptor.
ClassDesc2* PrismelDesc();

struct DeleteThroughHost {
  void operator()(Animatable* object) const {
    if (object != nullptr) object->DeleteThis();
  }
};
template <class T>
using HostPtr = std::unique_ptr<T, DeleteThroughHost>;

// A new map from the descriptor's Create, as the host converts it back from void*.
HostPtr<Texmap> CreateMap(BOOL loading = FALSE);
IParamBlock2& Block(Texmap& map);
// The parameter's ID found by its internal name, as scripts find it; fails the test when there is none.
ParamID Param(IParamBlock2& block, const char* internalName);

bool SameColor(const AColor& x, const AColor& y);
bool SameColor(const Color& x, const Color& y);

// Every test starts with the module loaded and ends with as many host objects alive as it started with (checked
// once the derived fixture's own objects are gone).
class PluginTest : public ::testing::Test {
 protected:
  PluginTest();
  ~PluginTest() override;
  void SetUp() override;

 private:
  long liveObjectsAtStart = 0;
};

// A sub-map that returns a fixed colour and counts how often it is asked, from any thread.
class CountingTexmap : public Texmap {
 public:
  explicit CountingTexmap(const AColor& color, Interval validity = FOREVER) : color(color), validity(validity) {}

  Class_ID ClassID() override { return Class_ID(0x1234, 0x5678); }
  AColor EvalColor(ShadeContext&) override {
    evalCount.fetch_add(1, std::memory_order_relaxed);
    return color;
  }
  void Update(TimeValue, Interval& valid) override {
    ++updateCount;
    valid &= validity;
  }

  int EvalCount() const { return evalCount.load(); }
  int UpdateCount() const { return updateCount; }

 private:
  AColor color;
  Interval validity;
  std::atomic<int> evalCount{0};
  int updateCount = 0;
};

}  // namespace plugin_test

// gtest prints host colours readably.
void PrintTo(const AColor& c, std::ostream* os);
void PrintTo(const Color& c, std::ostream* os);
void PrintTo(const Interval& i, std::ostream* os);
