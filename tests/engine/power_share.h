#pragma once

// What the power's long checks share: how much of them to run, the exponents a grade uses, and a runner that
// spreads a check over a few threads.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace huewright::testing {

// How much of the long checks to run: HUEWRIGHT_POWER_SHARE=full runs them whole (every base, 10^9 random
// pairs); by default a share that keeps the plain build near a minute, and far less under a sanitizer.
struct Share {
  std::uint32_t baseStride;    // every stride-th base, at a varying offset
  std::uint64_t randomPairs;
};

inline Share TheShare() {
  const char* setting = std::getenv("HUEWRIGHT_POWER_SHARE");
  if (setting && std::string(setting) == "full") return {1, 1'000'000'000};
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return {1u << 16, 200'000};
#else
  return {1u << 8, 20'000'000};
#endif
}

inline unsigned Workers() { return std::clamp(std::thread::hardware_concurrency(), 1u, 4u); }

// Runs check(first, last) over [0, count) in slices on a few threads; collects the failures' descriptions.
template <class Check>
std::vector<std::string> InParallel(std::uint64_t count, Check check) {
  std::vector<std::string> failures;
  std::mutex failuresLock;
  std::atomic<std::uint64_t> next{0};
  constexpr std::uint64_t kSlice = 1u << 16;
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < Workers(); ++w) {
    threads.emplace_back([&] {
      std::vector<std::string> mine;
      for (std::uint64_t first; (first = next.fetch_add(kSlice)) < count;) check(first, std::min(count, first + kSlice), mine);
      const std::lock_guard<std::mutex> lock(failuresLock);
      failures.insert(failures.end(), mine.begin(), mine.end());
    });
  }
  for (std::thread& t : threads) t.join();
  return failures;
}

// The exponents a grade uses: levels gammas and their reciprocals, the range exponents, square and square root,
// and the sRGB-like pair.
inline constexpr float kGradeExponents[] = {0.01f, 0.1f, 0.25f, 0.5f, 0.8f, 1.25f, 1.6f, 2.0f, 2.2f,
                                            2.4f, 3.0f, 5.0f, 10.0f, 32.0f, 1.0f / 1.6f, 1.0f / 1.8f, 1.0f / 2.2f,
                                            1.0f / 2.4f, 1.0f / 2.6f, 1.0f / 3.0f, 0.3f, 0.7f, 1.5f, 1.7f, 2.5f,
                                            4.0f, 7.0f};

}  // namespace huewright::testing
