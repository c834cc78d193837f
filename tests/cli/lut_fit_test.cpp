// The lattice fit in process, on small lattices and made-up grades: what a lattice holds exactly it keeps, and the
// result does not depend on the threads.
// Small enough for the sanitizer builds, which check the multiply's row blocks on their threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/lut/lut_fit.h"
#include "tools/lut/lut_lattice.h"
#include "tools/lut/lut_reader_model.h"

namespace {

using Grade = std::function<void(const float* in, float* out)>;

SampledLut ExactLattice(int size, const Grade& grade) {
  SampledLut lut;
  lut.spec.size = size;
  const auto n = static_cast<std::size_t>(size);
  lut.rgb.resize(n * n * n * 3);
  for (std::size_t b = 0; b < n; ++b) {
    for (std::size_t g = 0; g < n; ++g) {
      for (std::size_t r = 0; r < n; ++r) {
        const float step = 1.0f / static_cast<float>(size - 1);
        const float in[3] = {static_cast<float>(r) * step, static_cast<float>(g) * step, static_cast<float>(b) * step};
        grade(in, lut.rgb.data() + ((b * n + g) * n + r) * 3);
      }
    }
  }
  return lut;
}

SampledLut Fitted(const SampledLut& exact, const Grade& grade, int threads) {
  SampledLut lut = exact;
  const std::vector<float> colors = FitColors(lut, 16, threads);
  std::vector<float> expected(colors.size());
  for (std::size_t i = 0; i < colors.size(); i += 3) grade(colors.data() + i, expected.data() + i);
  FitLattice(lut, LutInterpolation::tetrahedral, colors, expected, threads, FitSettings{});
  return lut;
}

// A channel mix with an offset: every lattice holds it exactly.
void Mix(const float* in, float* out) {
  out[0] = 0.6f * in[0] + 0.3f * in[1] + 0.1f * in[2] + 0.05f;
  out[1] = 0.2f * in[0] + 0.7f * in[1] - 0.1f * in[2];
  out[2] = -0.3f * in[0] + 0.2f * in[1] + 0.9f * in[2] + 0.1f;
}

// A saturation boost that turns on planes across the cells, as a grade's steps after a hue turn do: no lattice
// holds it exactly (turns where two channels are equal the tetrahedra would follow).
void Saturate(const float* in, float* out) {
  const float top = std::max(in[0], 0.7f * in[1] + 0.2f * in[2]);
  for (std::size_t c = 0; c < 3; ++c) out[c] = top + 1.8f * (in[c] - top) + 0.3f * std::fabs(in[0] - 0.6f * in[1] - 0.15f);
}

}  // namespace

// Two points a side is where neighbours' index differences are ambiguous (a step up one axis and down the next
// look alike); three and more are the usual lattices, and several threads split the multiply into row blocks.
TEST(LutFit, KeepsWhatTheLatticeHoldsExactlyOnEverySizeAndThreadCount) {
  for (const int size : {2, 3, 5}) {
    const SampledLut exact = ExactLattice(size, Mix);
    for (const int threads : {1, 4}) {
      const SampledLut fitted = Fitted(exact, Mix, threads);
      ASSERT_EQ(fitted.rgb.size(), exact.rgb.size());
      float worst = 0.0f;
      for (std::size_t i = 0; i < exact.rgb.size(); ++i) worst = std::max(worst, std::fabs(fitted.rgb[i] - exact.rgb[i]));
      EXPECT_LE(worst, 1e-5f) << size << " points a side on " << threads << " threads";
    }
  }
}

// On a grade no lattice holds exactly the fit moves every point; its colours are drawn, and its sums made, the same
// way on any number of threads, so one thread and several give the same lattice bit for bit.
TEST(LutFit, GivesTheSameLatticeOnOneThreadAndOnSeveral) {
  for (const int size : {2, 5, 9}) {
    const SampledLut exact = ExactLattice(size, Saturate);
    const SampledLut one = Fitted(exact, Saturate, 1);
    EXPECT_NE(one.rgb, exact.rgb) << size;
    EXPECT_EQ(one.rgb, Fitted(exact, Saturate, 4).rgb) << size;
  }
}
