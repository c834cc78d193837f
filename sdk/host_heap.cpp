#include <atomic>
#include <new>

#include "sdk/reference.h"

namespace {
std::atomic<long> liveObjects{0};
}

void* MaxHeapOperators::operator new(std::size_t size) {
  void* pointer = ::operator new(size);
  liveObjects.fetch_add(1, std::memory_order_relaxed);
  return pointer;
}

void* MaxHeapOperators::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  void* pointer = ::operator new(size, std::nothrow);
  if (pointer != nullptr) liveObjects.fetch_add(1, std::memory_order_relaxed);
  return pointer;
}

void MaxHeapOperators::operator delete(void* pointer) noexcept {
  if (pointer == nullptr) return;
  liveObjects.fetch_sub(1, std::memory_order_relaxed);
  ::operator delete(pointer);
}

void MaxHeapOperators::operator delete(void* pointer, const std::nothrow_t&) noexcept {
  MaxHeapOperators::operator delete(pointer);
}

long HostHeapLiveObjects() { return liveObjects.load(std::memory_order_relaxed); }
