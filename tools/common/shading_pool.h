#pragma once
// The process's one set of shading threads. They start when first needed and then wait for the next piece of work,
// so a co-process that shades a colour a line, or a batch that shades frame after frame, starts no thread per
// request. Renders, eval, LUTs, the editor's previews and the Python module all share it.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The processor cores this process may run on.
int AvailableCores();

class ShadingPool {
 public:
  // The process's pool, made on first use and never destroyed (threads may still wait in it at exit).
  static ShadingPool& Shared();

  ShadingPool() = default;
  ~ShadingPool();  // for pools of one's own: waits for the threads to finish
  ShadingPool(const ShadingPool&) = delete;
  ShadingPool& operator=(const ShadingPool&) = delete;

  // Runs task(0) on the calling thread and task(1) .. task(count - 1) on pool threads, all at the same time (a task
  // may wait for another), and returns when every one has returned. A thread is started only when none is idle, so
  // calls from several threads at once each get their own. The first exception a task throws is rethrown here
  // once all have returned. count 1 or less runs task(0) alone on the calling thread.
  void Run(int count, const std::function<void(int)>& task);

  // Threads the pool has started so far.
  int ThreadsStarted() const;

 private:
  struct Call;
  struct Item {
    Call* call;
    int index;
  };
  void Work();

  mutable std::mutex mutex_;
  std::condition_variable work_;
  std::vector<Item> queue_;
  std::vector<std::thread> threads_;
  int idle_ = 0;  // threads waiting for work that no call has counted on yet
  bool stopping_ = false;
};
