#include "app/GameRun.h"

#include "app/ReplayVerify.h"
#include "framework/core/GameEngineAutoplay.h"
#include "framework/core/GameEngineBuildSettings.h"
#include "framework/monetization/GameEngineAds.h"
#include "level/LevelRunner.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/ParseLimits.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/files/Paths.h"
#include "platform/os/DeviceOptions.h"
#include "platform/os/FrameLoop.h"
#include "platform/os/QuitSignals.h"
#include "platform/os/Window.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "progress/PlayerProfile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

/// Headless runs without --frames end after ten seconds of game.
constexpr int kHeadlessFrames = 600;
/// --until-end gives up after an hour of game time, in case the level never ends.
constexpr double kUntilEndSeconds = 3600;
/// The build configuration --autoplay runs.
constexpr const char* kDebugConfiguration = "Debug";

bool HasDisplay() {
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  const char* v = std::getenv("SDL_VIDEODRIVER");
  return (d && *d) || (w && *w) || (v && *v && std::string(v) != "dummy");
}

}  // namespace

GameRun::GameRun(const CommandLine& options) : options_(options) {
  screenshot_ = !options.screenshot.empty();
  headless_ = !screenshot_ && (options.headless || !HasDisplay());
}

GameRun::~GameRun() = default;

int GameRun::Run() {
  ApplySettings();
  if (options_.verifyReplays) return VerifyReplays(options_);
  engine_ = std::make_unique<Engine>(options_.ToEngineOptions(headless_));
  // Ctrl+C and SIGTERM quit like the close button: OnApplicationQuit saves the game.
  engine_->AddSystem(QuitSignals::Install(*engine_));
  if (options_.listScenes) {
    ListScenes();
    return 0;
  }
  for (auto step : {&GameRun::CheckOutputs, &GameRun::OpenWindow, &GameRun::CheckSafeArea, &GameRun::AddLevelTools,
                    &GameRun::LoadStartScene, &GameRun::PrintStars, &GameRun::RunFrames, &GameRun::Report}) {
    if (std::string failure = (this->*step)(); !failure.empty()) {
      std::fprintf(stderr, "critters: %s\n", failure.c_str());
      return 2;
    }
  }
  return 0;
}

void GameRun::ApplySettings() {
  Paths::SetDataDir(options_.dataDir);
  Screen::SetSize(options_.screenWidth, options_.screenHeight);
  ParseLimits::maxDepth = options_.maxDepth;
  ParseLimits::maxDocumentBytes = options_.maxDocumentBytes;
  ParseLimits::maxLineBytes = options_.maxLineBytes;
}

void GameRun::ListScenes() {
  const auto& list = engine_->scenes().buildList();
  for (std::size_t i = 0; i < list.size(); ++i) std::printf("%zu %s\n", i, list[i].c_str());
}

std::string GameRun::CheckOutputs() {
  // The sound of a headless run goes to its file from the start (a window run warns that it
  // writes none).
  const AudioSystem* audio = AudioSystem::Get();
  if (!options_.audioOut.empty() && headless_ && !(audio && audio->writingMix()))
    return "--audio-out: cannot write " + options_.audioOut;
  return {};
}

std::string GameRun::OpenWindow() {
  if (headless_) return {};
  WindowOptions wo;
  wo.width = options_.screenWidth;
  wo.height = options_.screenHeight;
  wo.fullscreen = options_.fullscreen;
  std::string error;
  auto w = GameWindow::Open(*engine_, wo, error);
  if (!w && screenshot_) return "--screenshot needs a display (SDL_VIDEODRIVER=offscreen or Xvfb): " + error;
  if (!w) {
    Log::Warning("GameRun: no window ({}), running headless", error);
    headless_ = true;
    return {};
  }
  window_ = w.get();
  engine_->AddSystem(std::move(w));
  return {};
}

std::string GameRun::CheckSafeArea() {
  // The simulated notch must leave some of the screen (the window's, once it is open).
  if (!options_.safeArea || DeviceOptions::Fits(*options_.safeArea, Screen::width(), Screen::height())) return {};
  return Format("--safe-area {} is larger than the {}x{} screen", options_.safeAreaText, Screen::width(),
                Screen::height());
}

std::string GameRun::AddLevelTools() {
  if (options_.trace.empty() && options_.replay.empty() && options_.record.empty() && !options_.untilEnd) return {};
  auto r = std::make_unique<LevelRunner>(*engine_);
  if (!options_.trace.empty() && !r->OpenTrace(options_.trace)) return "--trace: cannot write " + options_.trace;
  if (!options_.record.empty() && !r->OpenRecording(options_.record))
    return "--record: cannot write " + options_.record;
  if (!options_.replay.empty()) {
    std::vector<ReplayEvent> events;
    std::string error;
    if (!LevelRunner::ReadReplay(options_.replay, events, error)) return options_.replay + ": " + error;
    r->SetReplay(std::move(events));
  }
  r->SetStopAtEnd(options_.untilEnd);
  runner_ = r.get();
  engine_->AddSystem(std::move(r));
  return {};
}

std::string GameRun::LoadStartScene() {
  // The ads' clock: a headless run keeps time by its frames, so it runs the same every time
  // and its minutes of pacing are minutes of play.
  GameEngineAds::logDecisions = options_.debugAds;
  if (headless_) {
    const DateTime start = DateTime::Now();
    GameEngineAds::clock = [start] { return start.AddSeconds(Time::unscaledTime()); };
  }
  // Automatic play exists only in a debug build: the run takes the debug configuration.
  if (options_.autoplay) {
    GameEngineBuildSettings* settings = GameEngineBuildSettings::getTemplate();
    if (!settings) return "--autoplay: no build settings";
    if (std::none_of(settings->configurations.begin(), settings->configurations.end(),
                     [](const GameEngineBuildConfiguration& c) { return c.configurationName == kDebugConfiguration; }))
      return Format("--autoplay: no build configuration \"{}\"", kDebugConfiguration);
    settings->activeConfigurationName = kDebugConfiguration;
    GameEngineAutoplay::commandLineArgs.emplace_back("AutoPlay");
  }
  std::string scene = options_.scene;
  if (scene.empty()) {
    if (engine_->scenes().buildList().empty()) return "the build list is empty: no scene to start";
    scene = engine_->scenes().buildList().front();
  }
  return engine_->scenes().LoadSceneNow(scene);
}

std::string GameRun::PrintStars() {
  if (!options_.printStars) return {};
  const PlayerProfile* profile = PlayerProfile::Instance();
  if (!profile) return "--print-stars: no player profile";
  const auto& list = engine_->scenes().buildList();
  for (const std::string& scene : list)
    if (scene.rfind("Level_", 0) == 0) std::printf("stars %s %d\n", scene.c_str(), profile->GetLevelStars(scene));
  std::fflush(stdout);
  engine_->Quit();
  return {};
}

int GameRun::FrameBudget() const {
  if (options_.frames) return *options_.frames;
  if (options_.untilEnd) return static_cast<int>(kUntilEndSeconds / options_.fixedDt);
  return headless_ ? kHeadlessFrames : -1;
}

std::string GameRun::RunFrames() {
  const int frames = FrameBudget();
  const bool realTime = !headless_ && !screenshot_;
  // A recorded run, and a steady one, keep the fixed frame time (paced to the clock), so their
  // input plays the same frames headless.
  const bool fixedTime = !realTime || !options_.record.empty() || options_.steady;
  start_ = std::chrono::steady_clock::now();
  last_ = start_;
  // In the browser the page calls the frame and this function does not come back, so the
  // frame keeps its state in the run, not here.
  FrameLoop::Run([this, frames, realTime, fixedTime] { return RunFrame(frames, realTime, fixedTime); });
  if (!failure_.empty()) return failure_;
  if (!engine_->quitting()) engine_->Quit();
  wallSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  return {};
}

bool GameRun::RunFrame(int frames, bool realTime, bool fixedTime) {
  if (engine_->quitRequested() || (frames >= 0 && framesRun_ >= frames)) return false;
  if (QuitSignals::Received()) {
    if (!engine_->quitting()) engine_->Quit();
    return false;
  }
  if (screenshot_ && framesRun_ == frames - 1 && !RenderSystem::Get()->SaveScreenshot(options_.screenshot)) {
    failure_ = "cannot take a screenshot: no OpenGL in this run";
    return false;
  }
  double dt = options_.fixedDt;
  if (realTime && !fixedTime) {
    const auto now = std::chrono::steady_clock::now();
    dt = framesRun_ == 0 ? 1.0 / 60.0 : std::chrono::duration<double>(now - last_).count();
    last_ = now;
  }
  if (realTime && fixedTime) last_ = std::chrono::steady_clock::now();
  engine_->RunFrame(dt);
  ++framesRun_;
  // Hold to the target frame rate when vsync does not (the browser paces its own frames).
  if (realTime && window_ && engine_->clock().targetFrameRate > 0 && !FrameLoop::PacedByBrowser())
    std::this_thread::sleep_until(last_ + std::chrono::duration<double>(1.0 / engine_->clock().targetFrameRate));
  return true;
}

std::string GameRun::Report() {
  if (screenshot_) {
    const auto& capture = RenderSystem::Get()->capture();
    if (capture.empty()) return "the screenshot was not drawn";
    std::printf("critters: wrote %s (%dx%d) after %d frames\n", options_.screenshot.c_str(), capture.width,
                capture.height, framesRun_);
  }
  if (options_.untilEnd) {
    if (!runner_->ended()) return Format("the level did not end within {} frames", framesRun_);
    std::printf("%s\n", runner_->ResultLine().c_str());
    return {};
  }
  if (headless_) {
    Scene* s = engine_->scenes().activeScene();
    std::printf("critters: headless run of scene %s: %d frames, %.2f s of game time, %zu objects, %.3f s wall time\n",
                s->name().c_str(), framesRun_, engine_->clock().time, s->objectCount(), wallSeconds_);
  }
  return {};
}
