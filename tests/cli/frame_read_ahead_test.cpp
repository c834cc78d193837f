// The batch's read-ahead: each frame gets its own pictures in order, the next frame is read while the current one
// is worked on, at most one read runs and at most three frames are held, and a read's failure reaches its own
// frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/render/frame_read_ahead.h"

namespace {

// A frame's pictures that count how many of them are alive.
struct Counted {
  static std::atomic<int> alive;
  static std::atomic<int> mostAlive;
  std::size_t frame = 0;
  explicit Counted(std::size_t f) : frame(f) { Note(); }
  Counted(const Counted& other) : frame(other.frame) { Note(); }
  Counted& operator=(const Counted&) = default;
  ~Counted() { --alive; }
  static void Note() {
    const int now = ++alive;
    for (int most = mostAlive.load(); now > most && !mostAlive.compare_exchange_weak(most, now);) {
    }
  }
};
std::atomic<int> Counted::alive{0};
std::atomic<int> Counted::mostAlive{0};

using ReadAhead = FrameReadAhead<Counted>;

}  // namespace

TEST(FrameReadAhead, FramesComeInOrderWithTheirOwnPicturesAndTheirOwnReadFailures) {
  std::vector<std::string> seen;
  ReadAhead::Run(
      5,
      [](std::size_t frame) {
        if (frame == 2) throw std::runtime_error("frame 2 is damaged");
        return Counted(frame);
      },
      [&](std::size_t frame, const auto& take, const auto&) {
        try {
          const Counted pictures = take();
          seen.push_back(std::to_string(frame) + ":" + std::to_string(pictures.frame));
        } catch (const std::runtime_error& error) {
          seen.push_back(std::to_string(frame) + ":" + error.what());
        }
      });
  EXPECT_EQ(seen, (std::vector<std::string>{"0:0", "1:1", "2:frame 2 is damaged", "3:3", "4:4"}));
}

TEST(FrameReadAhead, TheNextFrameIsReadWhileThisOneIsWorkedOnAndNoFurther) {
  Counted::alive = 0;
  Counted::mostAlive = 0;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::size_t> started;  // frames whose read has begun
  int reading = 0, mostReading = 0;
  std::size_t working = 0;  // the frame being worked on
  bool tooFarAhead = false;
  constexpr std::size_t kFrames = 6;
  ReadAhead::Run(
      kFrames,
      [&](std::size_t frame) {
        {
          std::lock_guard<std::mutex> lock(mutex);
          started.push_back(frame);
          mostReading = std::max(mostReading, ++reading);
          if (frame > working + 1) tooFarAhead = true;
        }
        changed.notify_all();
        Counted pictures(frame);
        std::lock_guard<std::mutex> lock(mutex);
        --reading;
        return pictures;
      },
      [&](std::size_t frame, const auto& take, const auto& readNext) {
        {
          std::lock_guard<std::mutex> lock(mutex);
          working = frame;
        }
        // The frame's pictures go into the map (held here), then the next frame's read starts: this frame's work
        // waits for it to begin, which it never would if frames were read only between frames.
        const Counted held = take();
        EXPECT_EQ(held.frame, frame);
        readNext();
        if (frame + 1 < kFrames) {
          std::unique_lock<std::mutex> lock(mutex);
          const bool begun = changed.wait_for(lock, std::chrono::seconds(10), [&] {
            return std::find(started.begin(), started.end(), frame + 1) != started.end();
          });
          EXPECT_TRUE(begun) << "frame " << frame + 1 << " was not read while frame " << frame << " was worked on";
        }
      });
  EXPECT_EQ(started, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(mostReading, 1);
  EXPECT_FALSE(tooFarAhead);
  // The frame worked on, the one being read, and a copy on its way between them.
  EXPECT_LE(Counted::mostAlive.load(), 3);
  EXPECT_EQ(Counted::alive.load(), 0);
}

TEST(FrameReadAhead, WorkThatSkipsItsPicturesOrStopsTheRunLeavesNoReadBehind) {
  std::atomic<int> reads{0};
  std::vector<std::size_t> worked;
  EXPECT_THROW(ReadAhead::Run(
                   10,
                   [&](std::size_t frame) {
                     ++reads;
                     return Counted(frame);
                   },
                   [&](std::size_t frame, const auto&, const auto&) {
                     // A frame whose output cannot be written never takes its pictures, nor starts the next read.
                     worked.push_back(frame);
                     if (frame == 3) throw std::runtime_error("stop");
                   }),
               std::runtime_error);
  EXPECT_EQ(worked, (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(reads.load(), 4);  // frames 0 to 3: the frame after the one that stopped the run is not read
}
