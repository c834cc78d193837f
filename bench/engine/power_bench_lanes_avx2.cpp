#include "bench/engine/power_bench_lanes.h"
#include "engine/lane_power.h"

namespace huewright::bench {
namespace {

namespace stdx = std::experimental;
using Lanes = stdx::native_simd<float>;

void Ours(const float* x, std::size_t count, float y, float* out) {
  for (std::size_t i = 0; i < count; i += Lanes::size())
    lanes::Power(Lanes(x + i, stdx::element_aligned), y).copy_to(out + i, stdx::element_aligned);
}

void Library(const float* x, std::size_t count, float y, float* out) {
  for (std::size_t i = 0; i < count; i += Lanes::size())
    stdx::pow(Lanes(x + i, stdx::element_aligned), Lanes(y)).copy_to(out + i, stdx::element_aligned);
}

}  // namespace

LanePowerRow Avx2LanePowerRow() { return {"avx2", __builtin_cpu_supports("avx2") != 0, &Ours, &Library}; }

}  // namespace huewright::bench
