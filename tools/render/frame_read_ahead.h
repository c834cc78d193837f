#pragma once
// Frames read one ahead: while the caller works on frame i (shades it, writes it), frame i + 1 is read on a thread
// of its own. At most one read runs at a time, so a batch holds the frame being read, the one being shaded, and
// rows of the one being written: never more frames however fast reading is.

#include <cstddef>
#include <exception>
#include <functional>
#include <future>
#include <optional>

template <typename Pictures>
class FrameReadAhead {
 public:
  using Reader = std::function<Pictures(std::size_t frame)>;
  // What the caller does with a frame: its pictures, or the error its read ended in (rethrow it to handle it).
  // `readNext` starts reading the next frame; the caller calls it once the pictures it holds are put away (the
  // read-ahead calls it after `work` returns when the caller did not). A read not yet taken is awaited first, so
  // one read runs at a time.
  using Work = std::function<void(std::size_t frame, std::function<Pictures()> take, const std::function<void()>& readNext)>;

  // Runs frames 0 to count - 1 in order. An exception from `work` ends the run (the read under way is awaited and
  // dropped) and passes on.
  static void Run(std::size_t count, const Reader& read, const Work& work) {
    if (count == 0) return;
    std::future<Pictures> reading = std::async(std::launch::async, read, std::size_t{0});
    for (std::size_t frame = 0; frame < count; ++frame) {
      std::future<Pictures> current = std::move(reading);
      bool started = false;
      const std::function<void()> readNext = [&] {
        if (started || frame + 1 >= count) return;
        started = true;
        if (current.valid()) current.wait();
        reading = std::async(std::launch::async, read, frame + 1);
      };
      work(frame, [&current] { return current.get(); }, readNext);
      readNext();
    }
  }
};
