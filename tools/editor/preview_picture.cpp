/*
 * Makes the preview in two stages: ReduceByArea averages a region down to preview size, and
 * ViewerBytes turns the means into eight-bit RGBA. Clip flags are gathered in the first stage from
 * the picture's own values, so exposure, display transform and gamma in the second never change
 * them. Both stages split their rows through InRowBands, whose bands write separate rows and need
 * no locks.
 */
#include "tools/editor/preview_picture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>

#include "tools/common/shading_pool.h"

unsigned char EightBitCode(float v) {
  // Written as a negated test so that NaN also gives 0. Infinity is caught by the next line, so
  // the cast below sees only values inside 0..1; 0.5 becomes 127.5 + 0.5 = 128.
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<unsigned char>(v * 255.0f + 0.5f);
}

namespace {

// Exactly 1 and exactly 0 are in range, and NaN sets neither flag because both comparisons fail.
std::uint8_t ClipFlagsOf(const float* rgba) {
  std::uint8_t flags = 0;
  for (int c = 0; c < 3; ++c) {
    if (rgba[c] > 1.0f) flags |= kAboveOne;
    if (rgba[c] < 0.0f) flags |= kBelowZero;
  }
  return flags;
}

// The picture pixels a preview pixel's span [begin, end) in picture units touches, with the share of each.
struct Span {
  int first = 0, last = 0;      // inclusive
  float firstShare = 1.0f, lastShare = 1.0f;
};

Span SpanOf(double begin, double end) {
  Span span;
  span.first = static_cast<int>(std::floor(begin));
  // The end is exclusive, hence the minus one: [2.5, 5) runs from pixel 2 to pixel 4 with shares
  // 0.5 and 1, not on to pixel 5. The max keeps a span that starts and ends on a whole number from
  // ending before it begins.
  span.last = std::max(span.first, static_cast<int>(std::ceil(end)) - 1);
  if (span.first == span.last) {
    span.firstShare = span.lastShare = static_cast<float>(end - begin);
  } else {
    span.firstShare = static_cast<float>(span.first + 1 - begin);
    span.lastShare = static_cast<float>(end - span.last);
  }
  return span;
}

// Runs work(firstRow, endRow) over bands of `rows` rows on the shared pool, with as many of `threads` as `cost`
// (values touched in all) makes worth waking; the bands are disjoint, so no two threads write the same row.
void InRowBands(int rows, std::size_t cost, int threads, const std::function<void(int, int)>& work) {
  constexpr std::size_t kCostPerThread = std::size_t{1} << 16;
  // At most one thread a row, and at least one even when there are no rows, so the bounds of the
  // next clamp stay in order.
  const std::size_t most = static_cast<std::size_t>(std::clamp(threads, 1, std::max(1, rows)));
  // A cost of 500000 gives 500000 / 65536 = 7 threads if that many are allowed; under 131072 the
  // work stays on the calling thread.
  const int count = static_cast<int>(std::clamp<std::size_t>(cost / kCostPerThread, 1, most));
  if (count <= 1) {
    work(0, rows);
    return;
  }
  // Several bands a thread, so one slowed by the rest of the machine holds up little.
  const int band = std::max(1, rows / (count * 4));
  // Relaxed order is enough because the counter only hands out distinct row ranges. The lambda
  // holds it and the work by reference, so Run must not return before its calls have finished.
  std::atomic<int> next{0};
  ShadingPool::Shared().Run(count, [&](int) {
    for (;;) {
      const int first = next.fetch_add(band, std::memory_order_relaxed);
      if (first >= rows) break;
      work(first, std::min(rows, first + band));
    }
  });
}

// When the span is a single pixel the first test answers, and SpanOf has set both shares alike.
float ShareAt(const Span& span, int i) {
  if (i == span.first) return span.firstShare;
  if (i == span.last) return span.lastShare;
  return 1.0f;
}

}  // namespace

ReducedPicture ReduceByArea(const RgbaImage& picture, PictureRegion region, int width, int height, int threads) {
  // Left and top go first because the lower bounds of right and bottom build on them, which
  // guarantees at least one pixel. The inner max calls keep each clamp's low bound from passing
  // its high bound on an empty picture, which std::clamp does not allow.
  region.left = std::clamp(region.left, 0, std::max(0, picture.width - 1));
  region.top = std::clamp(region.top, 0, std::max(0, picture.height - 1));
  region.right = std::clamp(region.right, region.left + 1, std::max(1, picture.width));
  region.bottom = std::clamp(region.bottom, region.top + 1, std::max(1, picture.height));
  width = std::max(1, width);
  height = std::max(1, height);
  // Keep the region's shape inside the box; never enlarge.
  const double scale = std::min({1.0, static_cast<double>(width) / region.Width(), static_cast<double>(height) / region.Height()});
  const int outWidth = std::max(1, static_cast<int>(std::lround(region.Width() * scale)));
  const int outHeight = std::max(1, static_cast<int>(std::lround(region.Height() * scale)));

  ReducedPicture reduced;
  reduced.values.width = outWidth;
  reduced.values.height = outHeight;
  reduced.values.pixels.assign(static_cast<std::size_t>(outWidth) * static_cast<std::size_t>(outHeight) * 4, 0.0f);
  reduced.clips.assign(static_cast<std::size_t>(outWidth) * static_cast<std::size_t>(outHeight), 0);
  // An empty picture has nothing to read, so the result stays zero with no flags, yet still has at
  // least one pixel.
  if (picture.width <= 0 || picture.height <= 0) return reduced;

  const bool same = outWidth == region.Width() && outHeight == region.Height();
  const double stepX = static_cast<double>(region.Width()) / outWidth;
  const double stepY = static_cast<double>(region.Height()) / outHeight;
  std::vector<Span> columns(static_cast<std::size_t>(outWidth));
  // Edges are computed from x rather than added up, so errors do not grow and neighbouring spans
  // meet at the same value. The spans are worked out once and then only read by the bands.
  for (int x = 0; x < outWidth; ++x) columns[x] = SpanOf(region.left + x * stepX, region.left + (x + 1) * stepX);
  auto reduceRows = [&](int firstRow, int endRow) {
    for (int y = firstRow; y < endRow; ++y) {
      const Span rows = SpanOf(region.top + y * stepY, region.top + (y + 1) * stepY);
      for (int x = 0; x < outWidth; ++x) {
        float* out = reduced.values.Pixel(x, y);
        std::uint8_t& clip = reduced.clips[static_cast<std::size_t>(y) * outWidth + x];
        if (same) {
          // One picture pixel each: its values as they are, with no arithmetic that could round them.
          const float* in = picture.Pixel(region.left + x, region.top + y);
          std::copy(in, in + 4, out);
          clip = ClipFlagsOf(in);
          continue;
        }
        const Span& cols = columns[x];
        float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        float weight = 0.0f;
        for (int py = rows.first; py <= rows.last; ++py) {
          const float rowShare = ShareAt(rows, py);
          for (int px = cols.first; px <= cols.last; ++px) {
            const float share = rowShare * ShareAt(cols, px);
            // Rounding can push the last edge a hair past the picture, making the span name one
            // pixel too many; the min reads the border pixel instead, with a tiny share.
            const float* in = picture.Pixel(std::min(px, picture.width - 1), std::min(py, picture.height - 1));
            for (int c = 0; c < 4; ++c) sum[c] += in[c] * share;
            weight += share;
            // Flags are merged regardless of share, so one bright pixel is still reported when the
            // mean lies within range.
            clip |= ClipFlagsOf(in);
          }
        }
        // Divides by the shares actually summed, not by the nominal area, so rounding in the
        // shares cancels out.
        for (int c = 0; c < 4; ++c) out[c] = weight > 0.0f ? sum[c] / weight : 0.0f;
      }
    }
  };
  // The cost is the region's size, not the preview's, since the region's pixels are what gets
  // read.
  InRowBands(outHeight, static_cast<std::size_t>(region.Width()) * static_cast<std::size_t>(region.Height()), threads, reduceRows);
  return reduced;
}

// Expects one clips entry and four floats for each pixel of the picture, as ReduceByArea leaves
// them. A zero or non-finite exposure, and a gamma that is 1, non-finite or not positive, are
// ignored.
std::string ViewerBytes(const ReducedPicture& picture, const ViewerSettings& settings, int threads, ClipCounts* counts) {
  const RgbaImage& values = picture.values;
  const std::size_t width = static_cast<std::size_t>(std::max(0, values.width));
  const std::size_t pixels = width * static_cast<std::size_t>(std::max(0, values.height));
  const bool exposed = settings.exposureStops != 0.0f && std::isfinite(settings.exposureStops);
  const bool transformed = settings.display != nullptr && !settings.display->IsIdentity();
  const bool gammaed = settings.gamma != 1.0f && std::isfinite(settings.gamma) && settings.gamma > 0.0f;
  std::vector<float> shown;
  const float* source = values.pixels.data();
  if (exposed || transformed) {
    // Exposure and the transform work in place, so they get a copy and the reduced picture can be
    // shown again with other settings. Gamma is applied value by value below and needs none.
    shown = values.pixels;
    if (exposed) {
      const float gain = std::exp2(settings.exposureStops);
      InRowBands(values.height, pixels, threads, [&](int firstRow, int endRow) {
        for (std::size_t i = firstRow * width; i < endRow * width; ++i) {
          // One stop doubles and minus two quarter; alpha is left out.
          for (int c = 0; c < 3; ++c) shown[i * 4 + c] *= gain;
        }
      });
    }
    if (transformed) settings.display->Apply(shown.data(), pixels, threads);
    source = shown.data();
  }
  const float power = gammaed ? 1.0f / settings.gamma : 1.0f;
  std::string bytes(pixels * 4, '\0');
  std::atomic<std::size_t> aboveOne{0}, belowZero{0};
  InRowBands(values.height, pixels, threads, [&](int firstRow, int endRow) {
    // Counted locally and added once a band, so threads do not contend for the atomics at each
    // pixel.
    ClipCounts found;
    for (std::size_t i = firstRow * width; i < endRow * width; ++i) {
      for (int c = 0; c < 4; ++c) {
        float v = source[i * 4 + c];
        // A negative base with a fractional power would give NaN, so such values pass through and
        // become 0. At gamma 2.2, 0.5 becomes 0.73 and byte 186.
        if (gammaed && c < 3 && v > 0.0f) v = std::pow(v, power);
        bytes[i * 4 + c] = static_cast<char>(EightBitCode(v));
      }
      const std::uint8_t clip = picture.clips[i];
      if (clip & kAboveOne) ++found.aboveOne;
      if (clip & kBelowZero) ++found.belowZero;
      // Comes after the counting, so the counts are right with marking off.
      if (!settings.markClipping || clip == 0) continue;
      const std::size_t x = i % width, y = i / width;
      // Pixels whose x + y is 0 to 2 are painted, 3 to 5 left alone, 6 to 8 painted again.
      if (((x + y) / 3) % 2 != 0) continue;  // stripes, so the picture still shows between them
      // A pixel with both flags is counted in both totals but painted magenta.
      const bool above = (clip & kAboveOne) != 0;
      bytes[i * 4 + 0] = static_cast<char>(above ? 255 : 0);
      bytes[i * 4 + 1] = static_cast<char>(above ? 0 : 255);
      bytes[i * 4 + 2] = static_cast<char>(255);
      bytes[i * 4 + 3] = static_cast<char>(255);
    }
    aboveOne.fetch_add(found.aboveOne, std::memory_order_relaxed);
    belowZero.fetch_add(found.belowZero, std::memory_order_relaxed);
  });
  if (counts != nullptr) *counts = {aboveOne.load(), belowZero.load()};
  return bytes;
}
