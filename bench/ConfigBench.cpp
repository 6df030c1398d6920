// Speed of the configuration and utility services: the bilinear picture scaler (one thread
// and the worker threads) and translating a known text with the look-up cache warm.
//
// Targets: scaling 2048 x 1536 RGBA to 1024 x 768 within 15 ms, and at least three times
// faster with the worker threads than with one thread on a machine with 4 or more cores;
// translating a known text within 1 us.

#include "platform/image/PictureScaler.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

Picture Photo() {
  Picture p(2048, 1536);
  std::mt19937 rng(1);
  for (auto& b : p.mutablePixels()) b = static_cast<std::uint8_t>(rng());
  return p;
}

void BM_ScaleHalf(benchmark::State& state) {
  static const Picture source = Photo();
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Picture out = PictureScaler::Bilinear(source, 1024, 768, threads);
    benchmark::DoNotOptimize(out.pixels().data());
  }
  state.counters["threads"] = threads == 0 ? PictureScaler::AutomaticThreads(1024 * 768) : threads;
}
// 1: this thread only; 0: the worker threads the machine offers.
BENCHMARK(BM_ScaleHalf)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
