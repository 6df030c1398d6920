// Speed of the configuration and utility services: the bilinear picture scaler (one thread
// and the worker threads) and translating a known text with the look-up cache warm.
//
// Targets: scaling 2048 x 1536 RGBA to 1024 x 768 within 15 ms, and at least three times
// faster with the worker threads than with one thread on a machine with 4 or more cores;
// translating a known text within 1 us.

#include "bench/BenchSupport.h"
#include "framework/data/GameEngineLocalization.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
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
// 1: this thread only; 4: four threads (a 4-core machine); 0: the threads the machine offers.
BENCHMARK(BM_ScaleHalf)->Arg(1)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The shipped table; the text looked up sits in the last cache slot (the slowest hit).
void BM_TranslateKnownText(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Warning);
  BenchEngine engine{EngineOptions{}};
  GameEngineLocalization* l = GameEngineLocalization::Instance();
  l->activeLanguage = "German";
  const char* warm[] = {"PLAY",      "OPTIONS", "MORE GAMES", "BACK",  "AUDIO ON",
                        "AUDIO OFF", "QUIT",    "ABORT",      "PAUSE", "RESUME"};
  for (const char* t : warm) l->Translate(t);
  for (auto _ : state) {
    std::string s = l->Translate("RESUME");
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(BM_TranslateKnownText)->Unit(benchmark::kNanosecond);

// A known text with a placeholder: look-up and formatting.
void BM_TranslateWithParameter(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Warning);
  BenchEngine engine{EngineOptions{}};
  GameEngineLocalization* l = GameEngineLocalization::Instance();
  l->activeLanguage = "French";
  l->TranslateWith("Level {0}", 3);
  for (auto _ : state) {
    std::string s = l->TranslateWith("Level {0}", 3);
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(BM_TranslateWithParameter)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
