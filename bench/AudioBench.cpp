// Speed of the sound layer on the main thread: starting many one-shots in one frame, and a
// music stream that must not run dry while the main thread stalls.
//
//   OneShotsInOneFrame/64   64 PlayClipAtPoint calls plus the frame's audio work (voices,
//                           parameters): the target is at most 1 ms.
//   MusicStreamUnderHitch   a real mixer thread (OpenAL's null device, mixing in real time)
//                           plays a streamed track while every frame stalls 100 ms; counters
//                           report the least sound queued after a top-up (target >= 250 ms)
//                           and how often the stream ran dry (target 0).

#include "bench/BenchSupport.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Widget.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace {

std::shared_ptr<AudioClip> Tone(float seconds) {
  std::vector<std::int16_t> s(static_cast<size_t>(seconds * 44100));
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::int16_t>(8000 * std::sin(0.0627 * double(i)));
  return AudioClip::Create("Tone", 1, 44100, std::move(s));
}

void OneShotsInOneFrame(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  BenchEngine bench{EngineOptions{}};
  Engine& engine = bench.engine();
  engine.scenes().LoadSceneNow("Menu");
  AudioSystem& audio = *AudioSystem::Get();
  auto clip = Tone(0.3f);
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < count; ++i)
      AudioSource::PlayClipAtPoint(clip, Vector3(static_cast<float>(i % 16), 0, static_cast<float>(i / 16)), 0.8f);
    audio.Sync();
    state.PauseTiming();
    // Let them play out (mixing is the device's work, not the main thread's).
    for (int f = 0; f < 20; ++f) engine.RunFrame(1.0 / 60);
    state.ResumeTiming();
  }
  state.counters["voices"] = static_cast<double>(audio.voicesInUse());
}
BENCHMARK(OneShotsInOneFrame)->Arg(64)->Unit(benchmark::kMicrosecond);

void MusicStreamUnderHitch(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  EngineOptions o;
  o.headless = false;  // a real device: OpenAL's null back end mixes on its own thread
  BenchEngine bench{o};
  Engine& engine = bench.engine();
  engine.scenes().LoadSceneNow("Menu");
  AudioSystem& audio = *AudioSystem::Get();
  if (!audio.hasDevice()) {
    state.SkipWithError("no null audio device");
    return;
  }
  Widget* w = Widget::Create("Music");
  auto* source = w->AddComponent<AudioSource>();
  source->clip = AudioClip::Find("MusicMeadow");
  if (!source->clip || !source->clip->streamed()) {
    state.SkipWithError("no streamed music");
    return;
  }
  source->loop = true;
  source->Play();
  engine.RunFrame(1.0 / 60);
  double least = 1e9;
  for (auto _ : state) {
    engine.RunFrame(0.1);  // tops the stream up
    least = std::min(least, audio.minStreamBuffered());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the hitch
  }
  state.counters["least_buffered_ms"] = least * 1000.0;
  state.counters["underruns"] = audio.underruns();
}
BENCHMARK(MusicStreamUnderHitch)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // OpenAL reads its back ends once, at its first use: the null device (a real mixer thread
  // without sound hardware) must be chosen before anything starts.
  setenv("ALSOFT_DRIVERS", "null", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
