// Shading runs once per sample on every render thread: it must not allocate. The test binary counts every
// allocation made by a thread while it is being watched (the module allocates through the same operators).

#include <cstdlib>
#include <new>

#include "tests/plugin/plugin_support.h"

namespace {

thread_local bool watching = false;
thread_local long allocations = 0;

void* Allocate(std::size_t size) {
  if (watching) ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace plugin_test {
namespace {

using EvalAllocationTest = PluginTest;

TEST_F(EvalAllocationTest, ShadingAllocatesNothing) {
  HostPtr<Texmap> map = CreateMap();
  ASSERT_NE(map, nullptr);
  auto* image = new ImageTexmap;
  ASSERT_TRUE(image->SetImage(2, 2, std::vector<float>(16, 0.5f)));
  map->SetSubTexmap(0, image);
  map->SetSubTexmap(1, new ConstantTexmap(AColor(0.1f, 0.7f, 0.3f, 1.0f)));
  IParamBlock2& block = Block(*map);
  block.SetValue(Param(block, "globalOperation"), 0, 7);
  block.SetValue(Param(block, "greenSource"), 0, 1);
  block.SetValue(Param(block, "midTintStrength"), 0, 0.5f);
  Interval valid = FOREVER;
  map->Update(0, valid);

  ShadeContext sc = MakePixelShadeContext(1, 1, 2, 2);
  float sink = 0.0f;
  {
    // Watched only around the calls under test.
    watching = true;
    allocations = 0;
    for (int i = 0; i < 100; ++i) {
      sink += map->EvalColor(sc).r;
      sink += map->EvalMono(sc);
      sink += map->EvalNormalPerturb(sc).x;
    }
    watching = false;
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_TRUE(sink == sink) << "keeps the calls";
  // The counter sees the module's allocations: a long name is a new string made inside the module.
  watching = true;
  allocations = 0;
  const MSTR name = map->SubAnimName(1);
  watching = false;
  EXPECT_EQ(name, "Huewright Parameters 0.81b");
  EXPECT_GE(allocations, 1);
}

}  // namespace
}  // namespace plugin_test
