// The tool's shading loops over a map that reports where it was sampled, so misplaced or lost pixels show.

#include "tools/render/parallel_shading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "interfaces/batch_shading.h"
#include "sdk/texmap.h"

namespace {

// Returns the shading point's UV and time, as a colour.
class WhereTexmap : public Texmap {
 public:
  // Blue carries the time, so a request whose time gets lost shows as clearly as a misplaced
  // pixel.
  AColor EvalColor(ShadeContext& sc) override {
    const Point3 uvw = sc.UVW();
    return AColor(uvw.x, uvw.y, static_cast<float>(sc.CurTime()), 1.0f);
  }
};

// Offers batch shading whose rows hold the same UV and time, while its EvalColor gives a wrong colour: a
// picture equal to the expected one shows that the loops used the batch rows, each at its place.
class BatchWhereTexmap : public Texmap, public huewright::IBatchShading {
 public:
  AColor EvalColor(ShadeContext&) override { return AColor(-7.0f, -7.0f, -7.0f, -7.0f); }
  void* GetInterface(ULONG id) override {
    // The cast matters: the batch interface is the second base, at another address than the Texmap
    // part, and a void pointer keeps no type to adjust it by later.
    if (id == huewright::kBatchShadingInterfaceId) return static_cast<huewright::IBatchShading*>(this);
    return Texmap::GetInterface(id);
  }
  // rgbaOut points at the first pixel of this row piece, so firstX shifts only the place sampled,
  // not the place written.
  void ShadePixelRow(const huewright::PixelRow& row, float* rgbaOut) override {
    for (int i = 0; i < row.count; ++i, rgbaOut += 4) {
      const ShadeContext context = MakePixelShadeContext(row.firstX + i, row.y, row.width, row.height, row.time);
      rgbaOut[0] = context.UVW().x;
      rgbaOut[1] = context.UVW().y;
      rgbaOut[2] = static_cast<float>(context.CurTime());
      rgbaOut[3] = 1.0f;
    }
  }
};

// Owns the map and releases it through DeleteThis when the test ends, also when an exception
// leaves it. Keep it a plain local: a copy would release the same map again.
struct HostObject {
  WhereTexmap* map = new WhereTexmap;
  ~HostObject() { map->DeleteThis(); }
};

// The reference picture, shaded serially row by row with four floats a pixel. The tests compare it
// exactly, so the loops must give each pixel the same context to the last bit.
std::vector<float> Expected(int width, int height, TimeValue time) {
  std::vector<float> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const ShadeContext context = MakePixelShadeContext(x, y, width, height, time);
      pixels.insert(pixels.end(), {context.UVW().x, context.UVW().y, static_cast<float>(time), 1.0f});
    }
  }
  return pixels;
}

}  // namespace

TEST(ShadeInParallel, ShadesEveryPixelOnceAtItsOwnPlaceForAnySpanAndThreadCount) {
  HostObject object;
  const int width = 37, height = 11;
  const std::vector<float> expected = Expected(width, height, 160);
  // Cut in fives, both a row of 37 and the whole 407 pixels leave 2 over, so a short last span
  // occurs; 15 and 64 threads are more than the 11 rows.
  for (const auto& [threads, span] : {std::pair{1, 0}, std::pair{15, 0}, std::pair{4, 5}, std::pair{64, 1}}) {
    // The expected alpha is 1, so a pixel nobody writes keeps its -1 and fails the comparison.
    std::vector<float> out(expected.size(), -1.0f);
    ShadingRequest request;
    request.width = width;
    request.height = height;
    request.time = 160;
    request.threads = threads;
    request.spanPixels = span;
    request.rgbaOut = out.data();
    const ShadingResult result = ShadeInParallel(*object.map, request);
    EXPECT_EQ(out, expected) << threads << " threads, span " << span;
    EXPECT_LE(result.threads, threads);
    EXPECT_GE(result.threads, 1);
  }
}

TEST(ShadeRowsInOrder, DeliversEveryRowInOrderInWholeRuns) {
  HostObject object;
  const int width = 9, height = 50;
  const std::vector<float> expected = Expected(width, height, 0);
  // Runs that divide the height, that leave a short last run, that hold more than half of it, and all of it.
  for (const auto& [threads, run] : {std::pair{1, 1}, std::pair{7, 3}, std::pair{4, 16}, std::pair{5, 30},
                                     std::pair{15, 64}}) {
    std::vector<float> delivered;
    int nextRow = 0;
    // rgbaOut stays unset here, as the rows go to the callback instead.
    ShadingRequest request;
    request.width = width;
    request.height = height;
    request.threads = threads;
    // The callback changes nextRow and delivered without a lock, so the test relies on deliveries
    // that do not overlap.
    ShadeRowsInOrder(*object.map, request, run, [&](int firstRow, int rowCount, const float* rgba) {
      EXPECT_EQ(firstRow, nextRow);
      // With runs of 16 over 50 rows the counts are 16, 16, 16 and 2; a run of 64 gives one
      // delivery of 50.
      EXPECT_EQ(rowCount, std::min(run, height - firstRow)) << "row " << firstRow;
      nextRow = firstRow + rowCount;
      delivered.insert(delivered.end(), rgba, rgba + static_cast<std::size_t>(rowCount) * width * 4);
    });
    // Catches missing last rows, which the checks inside the callback cannot see.
    EXPECT_EQ(nextRow, height);
    EXPECT_EQ(delivered, expected) << threads << " threads, runs of " << run;
  }
}

TEST(ShadeRowsInOrder, AFailingDeliveryStopsTheThreadsAndPassesOn) {
  HostObject object;
  ShadingRequest request;
  request.width = 16;
  request.height = 400;
  request.threads = 8;
  int calls = 0;
  EXPECT_THROW(ShadeRowsInOrder(*object.map, request, 4,
                                [&](int firstRow, int, const float*) {
                                  ++calls;
                                  if (firstRow >= 10) throw std::runtime_error("disk full");
                                }),
               std::runtime_error);
  // In order, the runs start at rows 0, 4, 8 and 12, so the fourth call throws. Without a stop,
  // 400 rows in fours would make 100 calls.
  EXPECT_LT(calls, 20);
}

TEST(ShadeInParallel, UsesTheMapsBatchShadingWhereItHasOne) {
  auto* map = new BatchWhereTexmap;
  const int width = 23, height = 7;
  const std::vector<float> expected = Expected(width, height, 80);
  for (const auto& [threads, span] : {std::pair{1, 0}, std::pair{5, 4}}) {
    std::vector<float> out(expected.size(), -1.0f);
    ShadingRequest request;
    request.width = width;
    request.height = height;
    request.time = 80;
    request.threads = threads;
    request.spanPixels = span;
    request.rgbaOut = out.data();
    ShadeInParallel(*map, request);
    EXPECT_EQ(out, expected) << threads << " threads, span " << span;
  }
  std::vector<float> delivered;
  ShadingRequest request;
  request.width = width;
  request.height = height;
  request.time = 80;
  request.threads = 3;
  // Seven rows in runs of 2 end with a run of a single row.
  ShadeRowsInOrder(*map, request, 2, [&](int, int rowCount, const float* rgba) {
    delivered.insert(delivered.end(), rgba, rgba + static_cast<std::size_t>(rowCount) * width * 4);
  });
  EXPECT_EQ(delivered, expected);
  // Released by hand, since HostObject holds only a WhereTexmap.
  map->DeleteThis();
}
