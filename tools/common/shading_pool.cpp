/*
 * Runs numbered tasks on threads that outlive the call. Run keeps a Call on its own stack, queues
 * an Item pointing to it for each helper index and does index 0 itself; Work takes items, runs
 * them unlocked and counts the Call down until the last one wakes the caller. The queue, the idle
 * count and each Call's count and error change only under mutex_.
 */
#include "tools/common/shading_pool.h"

#include <sched.h>

#include <algorithm>
#include <exception>

int AvailableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

struct ShadingPool::Call {
  const std::function<void(int)>* task = nullptr;
  int remaining = 0;  // pool tasks not yet returned
  std::exception_ptr error;
  std::condition_variable finished;
};

ShadingPool& ShadingPool::Shared() {
  static ShadingPool* const pool = new ShadingPool;
  return *pool;
}

ShadingPool::~ShadingPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

int ShadingPool::ThreadsStarted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(threads_.size());
}

void ShadingPool::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    // An empty queue here means stopping_ is set, so queued items are still run before a thread
    // ends.
    if (queue_.empty()) return;
    const Item item = queue_.back();
    queue_.pop_back();
    lock.unlock();
    std::exception_ptr error;
    try {
      (*item.call->task)(item.index);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    if (error && !item.call->error) item.call->error = error;
    // Notified under the lock: the Call lives on Run's stack and may be gone once the caller can
    // take the mutex.
    if (--item.call->remaining == 0) item.call->finished.notify_one();
    ++idle_;
  }
}

void ShadingPool::Run(int count, const std::function<void(int)>& task) {
  if (count <= 1) {
    task(0);
    return;
  }
  Call call;
  call.task = &task;
  call.remaining = count - 1;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Idle threads take the items; the ones missing are started now and take theirs as they begin.
    const int helpers = count - 1;
    // With count 6 and two idle threads, five helpers are needed: two are reused, three started.
    // New threads block on mutex_ until the items are queued.
    const int reused = std::min(idle_, helpers);
    int started = 0;
    try {
      for (; started < helpers - reused; ++started) threads_.emplace_back([this] { Work(); });
    } catch (...) {
      idle_ += started;  // they wait for later calls; this one does not start
      throw;
    }
    idle_ -= reused;
    for (int index = 1; index < count; ++index) queue_.push_back({&call, index});
  }
  work_.notify_all();
  std::exception_ptr error;
  try {
    task(0);
  } catch (...) {
    error = std::current_exception();
  }
  std::unique_lock<std::mutex> lock(mutex_);
  // Waits even when task(0) threw, because helpers still use call and task.
  call.finished.wait(lock, [&] { return call.remaining == 0; });
  if (!error) error = call.error;
  lock.unlock();
  if (error) std::rethrow_exception(error);
}
