#include "platform/image/PictureScaler.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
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

/// Mixes two RGBA pixels, `w1`/256 of `b`: two channels at a time in each 32-bit half
/// (0x00FF00FF lanes leave room for the products), rounded to nearest.
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t w1) {
  const std::uint32_t w0 = 256 - w1;
  const std::uint32_t rb = (((a & 0x00FF00FFu) * w0 + (b & 0x00FF00FFu) * w1 + 0x00800080u) >> 8) & 0x00FF00FFu;
  const std::uint32_t ga = (((a >> 8) & 0x00FF00FFu) * w0 + ((b >> 8) & 0x00FF00FFu) * w1 + 0x00800080u) & 0xFF00FF00u;
  return rb | ga;
}

inline std::uint32_t Load(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

/// Scales output rows [rowBegin, rowEnd): first the two source rows are mixed into one
/// (a straight run of bytes the compiler vectorises), then each output pixel mixes its two
/// neighbours of that row.
void ScaleRows(const Picture& src, Picture& dst, const std::vector<Tap>& xs, const std::vector<Tap>& ys, int rowBegin,
               int rowEnd) {
  const int width = dst.width();
  const std::size_t rowBytes = static_cast<std::size_t>(src.width()) * 4;
  std::vector<std::uint8_t> mixed(rowBytes);
  for (int y = rowBegin; y < rowEnd; ++y) {
    const Tap& ty = ys[static_cast<std::size_t>(y)];
    const std::uint8_t* line = src.row(ty.i0);
    if (ty.w1 != 0) {
      const std::uint8_t* r0 = src.row(ty.i0);
      const std::uint8_t* r1 = src.row(ty.i1);
      const std::uint32_t w1 = ty.w1, w0 = 256 - ty.w1;
      std::uint8_t* m = mixed.data();
      for (std::size_t i = 0; i < rowBytes; ++i) m[i] = static_cast<std::uint8_t>((r0[i] * w0 + r1[i] * w1 + 128) >> 8);
      line = m;
    }
    std::uint8_t* out = dst.row(y);
    for (int x = 0; x < width; ++x) {
      const Tap& tx = xs[static_cast<std::size_t>(x)];
      const std::uint32_t v = Mix(Load(line + tx.i0 * 4), Load(line + tx.i1 * 4), tx.w1);
      std::memcpy(out + static_cast<std::size_t>(x) * 4, &v, 4);
    }
  }
}

/// Worker threads kept for the scaler, so a call does not pay for starting threads. They
/// sleep until a call hands them bands and end with the program.
class WorkerPool {
 public:
  static WorkerPool& Get() {
    static WorkerPool pool;
    return pool;
  }

  /// Runs job(0) .. job(count - 1) (the last on this thread); returns when all are done.
  void Run(int count, const std::function<void(int)>& job) {
    std::lock_guard<std::mutex> one(callMutex_);  // one call at a time
    EnsureWorkers(count - 1);
    int handed = std::min<int>(count - 1, static_cast<int>(workers_.size()));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = &job;
      next_ = 0;
      bands_ = handed;
      pending_ = handed;
    }
    wake_.notify_all();
    for (int i = handed; i < count; ++i) job(i);  // bands without a worker, and the last one
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    job_ = nullptr;
  }

  ~WorkerPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
  }

 private:
  void EnsureWorkers(int n) {
    while (static_cast<int>(workers_.size()) < n) {
      try {
        workers_.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        return;  // no more threads to be had: this thread does the rest
      }
    }
  }

  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      wake_.wait(lock, [&] { return stop_ || next_ < bands_; });
      if (stop_) return;
      int band = next_++;
      const std::function<void(int)>* job = job_;
      lock.unlock();
      (*job)(band);
      lock.lock();
      if (--pending_ == 0) done_.notify_one();
    }
  }

  std::mutex callMutex_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> workers_;
  const std::function<void(int)>* job_ = nullptr;
  int next_ = 0, bands_ = 0, pending_ = 0;  // bands handed out, bands of this call, bands not done
  bool stop_ = false;
};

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
  // Bands of rows: the pool's workers scale all but the last, which this thread scales.
  auto bandStart = [&](int i) { return static_cast<int>(static_cast<std::int64_t>(height) * i / threads); };
  const std::function<void(int)> job = [&](int band) {
    ScaleRows(source, out, xs, ys, bandStart(band), bandStart(band + 1));
  };
  WorkerPool::Get().Run(threads, job);
  return out;
}

void PictureScaler::BilinearInPlace(Picture& picture, int width, int height, int threads) {
  picture = Bilinear(picture, width, height, threads);
}
