// The longest frame of a headless game while its downloads meet a fault of the server
// (127.0.0.1 only): garbage, a 500, a server that never answers, a response of 1 GiB, a
// redirect loop, a picture that is not a picture, a valid configuration of 14.9 MB, and a
// gzip bomb (about 1 MB that inflates to 1 GiB, sent with Content-Encoding: gzip). The game's configuration download, a
// byte download and a picture download all go to the faulty address; frames run as fast as
// they can until all three have ended (the silent server's at the 2 s timeout), each frame
// timed on the wall clock. The first frame also starts the game's services.
//
// Target: no frame over 20 ms for any fault (longest_after_start_ms; the first frame also
// starts every service of the game and is reported apart).
//
//   build-bench/bench/bench_download_faults

#include "bench/BenchSupport.h"
#include "framework/core/GameEngine.h"
#include "framework/data/GameEngineAppConfig.h"
#include "framework/data/GameEngineDownload.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/net/WebRequest.h"
#include "tests/support/TestHttpServer.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <functional>

using WallClock = std::chrono::steady_clock;

namespace {

enum Fault { kGarbage, kStatus500, kSilent, kHuge, kRedirectLoop, kNotAPicture, kLargeConfig, kGzipBomb };
const char* const kNames[] = {"garbage",       "status_500",    "never_answers",  "1_GiB",
                              "redirect_loop", "not_a_picture", "14.9_MB_config", "gzip_bomb_1_GiB"};

/// A valid configuration of about 14.9 MB: the game's keys and many levels of filler.
std::string LargeConfig() {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
      "<key>Pricing</key><dict><key>AppIsFreeOnAppStore</key><true/></dict><key>Game</key><dict><key>Level</key><dict>";
  for (int n = 1; text.size() < 14'900'000 - 200; ++n)
    text += "<key>Level_" + std::to_string(n) + "</key><dict><key>TimeLeft</key><real>" + std::to_string(100 + n % 50) +
            "</real><key>TimeGold</key><real>90</real><key>TimeSilver</key><real>60</real><key>TimeBronze</key>"
            "<real>30</real><key>Note</key><string>filler text of a level that only a large configuration has</string>"
            "</dict>";
  return text + "</dict></dict></dict></plist>";
}

/// Serves the fault at "/fault" and returns the address to ask.
std::string Serve(Fault fault, TestHttpServer& server, SilentServer& silent) {
  switch (fault) {
    case kGarbage:
      server.Serve("/fault", std::string(4096, '\x9c'));
      break;
    case kStatus500:
      server.ServeStatus("/fault", 500);
      break;
    case kSilent:
      return silent.Url("/fault");
    case kHuge:
      server.ServeChunked("/fault", std::size_t{1} << 30);
      break;
    case kRedirectLoop:
      server.ServeRedirect("/fault", server.Url("/fault"));
      break;
    case kNotAPicture:
      server.Serve("/fault", "<html><body>no picture</body></html>", "image/png");
      break;
    case kLargeConfig:
      server.Serve("/fault", LargeConfig(), "application/x-plist");  // a type the server sends as it is
      break;
    case kGzipBomb:
      server.ServeGzipped("/fault", GzipOfZeros(std::size_t{1} << 30));
      break;
  }
  return server.Url("/fault");
}

/// CPU time of the calling thread, milliseconds.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_LongestFrameAgainstAFault(benchmark::State& state) {
  const auto fault = static_cast<Fault>(state.range(0));
  Log::SetConsoleLevel(LogLevel::Error);
  double longest = 0, longestAfterStart = 0, longestCpuAfterStart = 0, total = 0;
  int frames = 0;
  for (auto _ : state) {
    TestHttpServer server;
    SilentServer silent;
    const std::string url = Serve(fault, server, silent);
    nlohmann::json settings = {
        {"name", "GameEngineBuildSettings"},
        {"components",
         {{{"type", "GameEngineBuildSettings"},
           {"activeConfigurationName", "Bench"},
           {"storageKey", "Qm7r!Xe4_pV8,,tL0zN6$wB3&hY9^cA5"},
           {"configurations", {{{"configurationName", "Bench"}, {"gameVersion", "1.0.0"}, {"appConfigFile", url}}}}}}}};
    BenchEngine bench;
    bench.WriteContent("templates/GameEngineBuildSettings.json", settings.dump());
    EngineOptions o;
    o.net.timeoutSeconds = 2;
    longest = 0;
    longestAfterStart = 0;
    longestCpuAfterStart = 0;
    total = 0;
    frames = 0;
    {
      Engine& engine = bench.Start(o);
      auto frame = [&](const std::function<void()>& work) {
        auto start = WallClock::now();
        const double cpuStart = ThreadCpuMs();
        work();
        engine.RunFrame(engine.options().frameTime);
        double ms = std::chrono::duration<double, std::milli>(WallClock::now() - start).count();
        const double cpuMs = ThreadCpuMs() - cpuStart;
        longest = std::max(longest, ms);
        if (frames > 0) longestAfterStart = std::max(longestAfterStart, ms);
        if (frames > 0) longestCpuAfterStart = std::max(longestCpuAfterStart, cpuMs);
        total += ms;
        ++frames;
      };
      bool bytesDone = false, imageDone = false;
      frame([&] {
        GameEngine::Initialize();  // the configuration download starts here
        GameEngineDownload::Instance()->Download(
            url, [&](const std::vector<std::uint8_t>*, const std::string*) { bytesDone = true; });
        GameEngineDownload::Instance()->DownloadImage(
            url, [&](std::shared_ptr<Texture>) { imageDone = true; }, false, "fault.png");
      });
      auto end = WallClock::now() + std::chrono::seconds(10);
      GameEngineAppConfig* config = GameEngineAppConfig::Instance();
      while ((!bytesDone || !imageDone || (config && config->isDownloading)) && WallClock::now() < end) frame([] {});
      for (int i = 0; i < 30; ++i) frame([] {});
      if (!bytesDone || !imageDone) state.SkipWithError("a download never ended");
      if (fault == kLargeConfig && !(config && config->hasDownloaded))
        state.SkipWithError(
            ("the large configuration did not arrive: " + (config ? config->lastError : std::string())).c_str());
    }
    state.SetIterationTime(total / 1000.0);
  }
  state.counters["longest_frame_ms"] = longest;
  // Without the first frame, which also starts every service of the game.
  state.counters["longest_after_start_ms"] = longestAfterStart;
  // The main thread's own work in its longest frame: on a busy machine the wall clock also
  // counts the time the thread waited for a core.
  state.counters["longest_cpu_after_start_ms"] = longestCpuAfterStart;
  state.counters["mean_frame_ms"] = frames > 0 ? total / frames : 0;
  state.counters["frames"] = frames;
  state.SetLabel(kNames[state.range(0)]);
}

}  // namespace

// One game per fault.
BENCHMARK(BM_LongestFrameAgainstAFault)
    ->DenseRange(kGarbage, kGzipBomb)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
