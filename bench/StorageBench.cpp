// The save game's speed: a property list of 2,000 entries (500 levels of progress) read from
// and written to text, a storage SaveNow (encryption and the atomic write), and
// critters-store convert side by side with plistutil turning the same file into binary
// (which parses and writes it; XML to XML plistutil only copies the text), each as a whole
// process, in turns.
//
// Targets: load and write at most 2 ms each, SaveNow at most 5 ms, convert no slower than
// plistutil (ratio at most 1).

#include "bench/BenchSupport.h"
#include "framework/data/GameEnginePropertyList.h"
#include "framework/data/GameEngineStorage.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/files/Files.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

extern char** environ;

namespace fs = std::filesystem;

namespace {

/// 500 levels: stars, completion, unlock by video and video count of each.
GameEnginePropertyList Progress() {
  GameEnginePropertyList d;
  for (int n = 1; n <= 500; ++n) {
    std::string level = std::to_string(n);
    d.setInt("StarsLevel_" + level, n % 4);
    d.setBool("UnlockedLevel_" + level, n % 3 != 0);
    d.setBool("UnlockedLevelVideo_" + level, n % 7 == 0);
    d.setInt("VideoWatchCount_" + level, n % 5);
  }
  return d;
}

/// The files the programs convert (removed when the benchmark ends).
const fs::path& Folder() {
  static const BenchFolder folder;
  return folder.path();
}

bool Run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

fs::path ProgressFile() {
  static fs::path file = [] {
    fs::path f = Folder() / "progress.plist";
    Files::WriteText(f, Progress().SaveToString());
    return f;
  }();
  return file;
}

void BM_PropertyListLoad2000(benchmark::State& state) {
  std::string text = Progress().SaveToString();
  for (auto _ : state) {
    GameEnginePropertyList d;
    if (!d.LoadFromString(text)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(d.Count());
  }
  state.SetLabel(std::to_string(text.size()) + " bytes");
}
BENCHMARK(BM_PropertyListLoad2000)->Unit(benchmark::kMillisecond);

void BM_PropertyListWrite2000(benchmark::State& state) {
  GameEnginePropertyList d = Progress();
  for (auto _ : state) {
    std::string text = d.SaveToString();
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_PropertyListWrite2000)->Unit(benchmark::kMillisecond);

void BM_StorageSaveNow2000(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  BenchEngine bench{EngineOptions{}};
  GameEngineStorage* storage = GameEngineStorage::Instance();
  GameEnginePropertyList progress = Progress();
  for (const auto& e : progress.entries()) storage->plist.Set(e.key, e.value);
  for (auto _ : state) storage->SaveNow();
  state.SetLabel("encrypted, written through a flushed temporary file and a rename");
}
BENCHMARK(BM_StorageSaveNow2000)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Both programs in turns, so that both meet the same state of the machine; the counters
/// give the mean time of each and their ratio.
void BM_ConvertSideBySide(benchmark::State& state) {
  fs::path in = ProgressFile(), ours = Folder() / "converted.plist", theirs = Folder() / "converted.bin";
  using Clock = std::chrono::steady_clock;
  double oursSeconds = 0, theirsSeconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    if (!Run({CRITTERS_STORE_TOOL, "convert", in.string(), ours.string()})) state.SkipWithError("convert failed");
    auto t1 = Clock::now();
    if (!Run({"plistutil", "-i", in.string(), "-o", theirs.string(), "-f", "bin"}))
      state.SkipWithError("plistutil failed (is libplist-utils installed?)");
    auto t2 = Clock::now();
    oursSeconds += std::chrono::duration<double>(t1 - t0).count();
    theirsSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  double n = static_cast<double>(state.iterations());
  state.counters["critters_store_ms"] = oursSeconds / n * 1000;
  state.counters["plistutil_ms"] = theirsSeconds / n * 1000;
  state.counters["ratio"] = theirsSeconds > 0 ? oursSeconds / theirsSeconds : 0;
}
BENCHMARK(BM_ConvertSideBySide)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
