// The process's shading threads: every task runs once and all at the same time, threads are started once and
// reused, concurrent callers each get their own, and a task's exception reaches the caller.

#include "tools/common/shading_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "sdk/texmap.h"
#include "tools/render/parallel_shading.h"

namespace {

// Each task waits here until `count` have arrived: a pool that ran them one after another would time out.
class Meeting {
 public:
  explicit Meeting(int count) : count_(count) {}
  bool ArriveAndWait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The last to arrive wakes the others. Its own wait returns at once, as the condition already
    // holds.
    if (++arrived_ == count_) all_.notify_all();
    // The time limit turns a pool that can't run the tasks together into a false result instead of
    // a test that hangs.
    return all_.wait_for(lock, std::chrono::seconds(20), [&] { return arrived_ >= count_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable all_;
  int count_;
  int arrived_ = 0;
};

// Runs `count` tasks that must all meet; returns the indices seen and whether they met.
bool RunMeeting(ShadingPool& pool, int count, std::multiset<int>& indices) {
  // The tasks use these locals by reference, so this relies on Run returning only after each task
  // has finished.
  Meeting meeting(count);
  std::mutex mutex;
  std::atomic<bool> met{true};
  pool.Run(count, [&](int index) {
    {
      // The lock ends with this block, before the meeting. Held while waiting, it would keep the
      // other tasks from arriving and none would meet.
      std::lock_guard<std::mutex> lock(mutex);
      indices.insert(index);
    }
    if (!meeting.ArriveAndWait()) met = false;
  });
  return met;
}

// Records which threads shade. EvalColor is called from several threads at once, so the set is
// guarded; a thread that shades many pixels counts once.
class ThreadTexmap : public Texmap {
 public:
  AColor EvalColor(ShadeContext&) override {
    std::lock_guard<std::mutex> lock(mutex);
    threads.insert(std::this_thread::get_id());
    return AColor(0.0f, 0.0f, 0.0f, 1.0f);
  }
  std::mutex mutex;
  std::set<std::thread::id> threads;
};

}  // namespace

TEST(ShadingPool, RunsEveryTaskOnceAllAtOnceAndReusesItsThreads) {
  ShadingPool pool;
  for (int round = 0; round < 3; ++round) {
    std::multiset<int> indices;
    EXPECT_TRUE(RunMeeting(pool, 5, indices)) << "the tasks did not run at the same time";
    EXPECT_EQ(indices, (std::multiset<int>{0, 1, 2, 3, 4}));
    // Five tasks need four new threads because the calling thread runs one itself. The count must
    // stay 4 in the later rounds and for the single task below.
    EXPECT_EQ(pool.ThreadsStarted(), 4) << "round " << round;
  }
  std::multiset<int> one;
  RunMeeting(pool, 1, one);
  EXPECT_EQ(one, std::multiset<int>{0});
  EXPECT_EQ(pool.ThreadsStarted(), 4);
}

TEST(ShadingPool, CallersAtTheSameTimeEachGetTheirOwnThreads) {
  ShadingPool pool;
  std::multiset<int> first, second;
  bool firstMet = false, secondMet = false;
  std::thread other([&] { secondMet = RunMeeting(pool, 4, second); });
  firstMet = RunMeeting(pool, 4, first);
  // secondMet and `second` are written by the other thread, so they may be read only after the
  // join.
  other.join();
  EXPECT_TRUE(firstMet);
  EXPECT_TRUE(secondMet);
  EXPECT_EQ(first, (std::multiset<int>{0, 1, 2, 3}));
  EXPECT_EQ(second, (std::multiset<int>{0, 1, 2, 3}));
  // Each caller brings itself and needs three more threads, 6 together. If one call ends before
  // the other begins, its threads are reused and the count is lower, so this is a limit and not an
  // exact number.
  EXPECT_LE(pool.ThreadsStarted(), 6);
}

TEST(ShadingPool, ATasksExceptionReachesTheCallerAfterAllHaveReturned) {
  ShadingPool pool;
  std::atomic<int> returned{0};
  EXPECT_THROW(pool.Run(4,
                        [&](int index) {
                          // Task 3 throws at once while the others sleep 20 ms. A Run that passed
                          // the exception on without waiting would leave `returned` below 4.
                          std::this_thread::sleep_for(std::chrono::milliseconds(index == 3 ? 0 : 20));
                          ++returned;
                          if (index == 3) throw std::runtime_error("task 3 failed");
                        }),
               std::runtime_error);
  EXPECT_EQ(returned.load(), 4);
  std::multiset<int> indices;
  EXPECT_TRUE(RunMeeting(pool, 4, indices)) << "the pool works on after a failure";
  // Four tasks need three threads beside the caller. Still 3 after the second run means the
  // failure cost no thread.
  EXPECT_EQ(pool.ThreadsStarted(), 3);
}

TEST(ShadeInParallel, ASmallRequestShadesOnTheCallingThreadAndALargeOneReusesThePool) {
  auto* map = new ThreadTexmap;
  // Sized for the larger request, 256 * 64 pixels of 4 floats; the first request uses 12 of them.
  std::vector<float> out(256 * 64 * 4);
  ShadingRequest request;
  request.threads = 8;
  request.rgbaOut = out.data();
  request.width = 3;
  request.height = 1;
  // The shared pool belongs to the whole process and earlier tests may have used it, so counts are
  // compared with this one.
  const int before = ShadingPool::Shared().ThreadsStarted();
  EXPECT_EQ(ShadeInParallel(*map, request).threads, 1);
  // Three pixels are too few to split: although 8 threads are allowed, the caller's id is the
  // single one recorded.
  EXPECT_EQ(map->threads, std::set<std::thread::id>{std::this_thread::get_id()});
  EXPECT_EQ(ShadingPool::Shared().ThreadsStarted(), before);

  request.width = 256;
  request.height = 64;
  EXPECT_EQ(ShadeInParallel(*map, request).threads, 8);
  const int started = ShadingPool::Shared().ThreadsStarted();
  // Eight threads are the caller and seven from the pool, so at least seven must exist by now,
  // whoever started them.
  EXPECT_GE(started, 7);
  EXPECT_LE(started, before + 7);  // fewer new ones when earlier tests left idle ones
  for (int i = 0; i < 5; ++i) ShadeInParallel(*map, request);
  EXPECT_EQ(ShadingPool::Shared().ThreadsStarted(), started) << "later renders start no thread";
  map->DeleteThis();
}
