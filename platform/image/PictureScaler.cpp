#include "platform/image/PictureScaler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace {

/// Where one output column or row samples the source: the two neighbours and the weight of
/// the second one in 1/256.
struct Tap {
  int i0, i1;
  std::uint32_t w1;
};

std::vector<Tap> Taps(int sourceSize, int size) {
  std::vector<Tap> taps(static_cast<std::size_t>(size));
  const double ratio = static_cast<double>(sourceSize) / size;
  for (int i = 0; i < size; ++i) {
    double s = (i + 0.5) * ratio - 0.5;
    if (s < 0) s = 0;
    if (s > sourceSize - 1) s = sourceSize - 1;
    int i0 = static_cast<int>(std::floor(s));
    int i1 = std::min(i0 + 1, sourceSize - 1);
    auto w1 = static_cast<std::uint32_t>(std::lround((s - i0) * 256.0));
    if (w1 >= 256) {  // rounds up to the next pixel
      i0 = i1;
      w1 = 0;
    }
    taps[static_cast<std::size_t>(i)] = {i0, i1, w1};
  }
  return taps;
}

void ScaleRows(const Picture& src, Picture& dst, const std::vector<Tap>& xs, const std::vector<Tap>& ys, int rowBegin,
               int rowEnd) {
  const int width = dst.width();
  for (int y = rowBegin; y < rowEnd; ++y) {
    const Tap& ty = ys[static_cast<std::size_t>(y)];
    const std::uint8_t* r0 = src.row(ty.i0);
    const std::uint8_t* r1 = src.row(ty.i1);
    const std::uint32_t wy1 = ty.w1, wy0 = 256 - ty.w1;
    std::uint8_t* out = dst.row(y);
    for (int x = 0; x < width; ++x) {
      const Tap& tx = xs[static_cast<std::size_t>(x)];
      const std::uint32_t wx1 = tx.w1, wx0 = 256 - tx.w1;
      const std::uint8_t* a = r0 + tx.i0 * 4;
      const std::uint8_t* b = r0 + tx.i1 * 4;
      const std::uint8_t* c = r1 + tx.i0 * 4;
      const std::uint8_t* d = r1 + tx.i1 * 4;
      for (int k = 0; k < 4; ++k) {
        std::uint32_t top = a[k] * wx0 + b[k] * wx1;
        std::uint32_t bottom = c[k] * wx0 + d[k] * wx1;
        out[k] = static_cast<std::uint8_t>((top * wy0 + bottom * wy1 + 32768) >> 16);
      }
      out += 4;
    }
  }
}

}  // namespace

int PictureScaler::AutomaticThreads(std::size_t outputPixels) {
  if (outputPixels < static_cast<std::size_t>(kMinPixelsForThreads)) return 1;
  unsigned hw = std::thread::hardware_concurrency();
  int n = hw == 0 ? 1 : static_cast<int>(hw);
  return std::clamp(n, 1, kMaxThreads);
}

Picture PictureScaler::Bilinear(const Picture& source, int width, int height, int threads) {
  if (source.empty()) return Picture();
  width = std::max(width, 1);
  height = std::max(height, 1);
  Picture out(width, height, {}, source.format());
  const std::vector<Tap> xs = Taps(source.width(), width);
  const std::vector<Tap> ys = Taps(source.height(), height);

  if (threads <= 0) threads = AutomaticThreads(out.pixelCount());
  threads = std::clamp(threads, 1, std::min(kMaxThreads, height));
  if (threads == 1) {
    ScaleRows(source, out, xs, ys, 0, height);
    return out;
  }
  // Bands of rows; this thread scales the last band while the workers scale the others.
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(threads - 1));
  auto bandStart = [&](int i) { return static_cast<int>(static_cast<std::int64_t>(height) * i / threads); };
  for (int i = 0; i < threads - 1; ++i) {
    try {
      workers.emplace_back(ScaleRows, std::cref(source), std::ref(out), std::cref(xs), std::cref(ys), bandStart(i),
                           bandStart(i + 1));
    } catch (const std::system_error&) {
      ScaleRows(source, out, xs, ys, bandStart(i), bandStart(i + 1));  // no thread to be had: do it here
    }
  }
  ScaleRows(source, out, xs, ys, bandStart(threads - 1), height);
  for (auto& w : workers) w.join();
  return out;
}

void PictureScaler::BilinearInPlace(Picture& picture, int width, int height, int threads) {
  picture = Bilinear(picture, width, height, threads);
}
