// Speed of the configuration and utility services: the bilinear picture scaler (one thread
// and the worker threads) and translating a known text with the look-up cache warm.
//
// Targets: scaling 2048 x 1536 RGBA to 1024 x 768 within 15 ms, and at least three times
// faster with the worker threads than with one thread on a machine with 4 or more cores;
// translating a known text within 1 us.

#include "framework/data/GameEngineLocalization.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/files/Paths.h"
#include "platform/image/PictureScaler.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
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

/// An engine with the game's content and a throw-away data folder.
class BenchEngine {
 public:
  BenchEngine() : dir_(std::filesystem::temp_directory_path() / ("critters-bench-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
    Log::SetConsoleLevel(LogLevel::Warning);
    Paths::SetDataDir(dir_.string());
    EngineOptions o;
    o.dataDir = dir_.string();
    engine_ = std::make_unique<Engine>(o);
  }
  ~BenchEngine() {
    engine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<Engine> engine_;
};

// The shipped table; the text looked up sits in the last cache slot (the slowest hit).
void BM_TranslateKnownText(benchmark::State& state) {
  BenchEngine engine;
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
  BenchEngine engine;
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
