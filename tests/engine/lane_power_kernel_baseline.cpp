#include "engine/lane_power.h"
#include "tests/engine/lane_power_kernels.h"

namespace huewright::testing {
namespace {

void Run(const float* x, std::size_t count, float y, float* out) {
  namespace stdx = std::experimental;
  using Lanes = stdx::native_simd<float>;
  for (std::size_t i = 0; i < count; i += Lanes::size())
    lanes::Power(Lanes(x + i, stdx::element_aligned), y).copy_to(out + i, stdx::element_aligned);
}

}  // namespace

LanePowerKernel BaselineLanePower() {
  return {"baseline", std::experimental::native_simd<float>::size(), &Run, true};
}

}  // namespace huewright::testing
