/*
 * Counts the live objects allocated through MaxHeapOperators and makes those allocations fail on
 * demand. Both forms of new ask RunsOut first, then take memory from the global heap and raise the
 * count; delete lowers it. The counters are process-wide relaxed atomics: each update is atomic
 * but orders no other memory.
 */
#include <atomic>
#include <new>

#include "sdk/reference.h"

namespace {
std::atomic<long> liveObjects{0};
std::atomic<bool> failing{false};
std::atomic<long> allowedBeforeFailing{0};

// True when this allocation is one of those made to fail.
bool RunsOut() {
  if (!failing.load(std::memory_order_relaxed)) return false;
  // The value before the subtraction decides: with 2 allowed, successive calls see 2, 1 and 0, so
  // the third allocation fails, as do later ones until StopFailingHostAllocations.
  return allowedBeforeFailing.fetch_sub(1, std::memory_order_relaxed) <= 0;
}
}  // namespace

void FailHostAllocationsAfter(long allowed) {
  allowedBeforeFailing.store(allowed, std::memory_order_relaxed);
  failing.store(true, std::memory_order_relaxed);
}

void StopFailingHostAllocations() { failing.store(false, std::memory_order_relaxed); }

void* MaxHeapOperators::operator new(std::size_t size) {
  if (RunsOut()) throw std::bad_alloc();
  void* pointer = ::operator new(size);
  liveObjects.fetch_add(1, std::memory_order_relaxed);
  return pointer;
}

void* MaxHeapOperators::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (RunsOut()) return nullptr;
  void* pointer = ::operator new(size, std::nothrow);
  if (pointer != nullptr) liveObjects.fetch_add(1, std::memory_order_relaxed);
  return pointer;
}

void MaxHeapOperators::operator delete(void* pointer) noexcept {
  // Null was never counted, so it must not lower the count.
  if (pointer == nullptr) return;
  liveObjects.fetch_sub(1, std::memory_order_relaxed);
  ::operator delete(pointer);
}

void MaxHeapOperators::operator delete(void* pointer, const std::nothrow_t&) noexcept {
  MaxHeapOperators::operator delete(pointer);
}

long HostHeapLiveObjects() { return liveObjects.load(std::memory_order_relaxed); }
