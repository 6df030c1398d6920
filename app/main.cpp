// critters: the game. Opens a window where there is a display and runs headless otherwise
// (or with --headless): a fixed frame time, no window, no sound device, exactly reproducible.

#include "level/LevelRunner.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ParseLimits.h"
#include "platform/core/Widget.h"
#include "platform/files/Files.h"
#include "platform/files/Paths.h"
#include "platform/os/DeviceOptions.h"
#include "platform/os/QuitSignals.h"
#include "platform/os/Window.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"

#include <CLI/CLI.hpp>
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#ifndef CRITTERS_VERSION
#define CRITTERS_VERSION "0.0.0"
#endif

namespace {

bool HasDisplay() {
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  const char* v = std::getenv("SDL_VIDEODRIVER");
  return (d && *d) || (w && *w) || (v && *v && std::string(v) != "dummy");
}

struct Options {
  bool headless = false;
  int frames = -1;
  double fixedDt = 1.0 / 60.0;
  std::string dataDir;
  std::vector<std::string> contentDirs;
  std::string scene;
  bool listScenes = false;
  bool version = false;
  std::string screen = "1280x720";
  bool fullscreen = false;
  std::string audioOut;
  std::string screenshot;
  std::string trace;
  std::string replay;
  bool untilEnd = false;
  std::string netConnectTimeout, netTimeout, netMaxResponseBytes;
  bool tv = false;
  std::string safeArea;
  int maxDepth = ParseLimits::kDefaultMaxDepth;
  std::size_t maxDocumentBytes = ParseLimits::kDefaultMaxDocumentBytes;
  std::size_t maxLineBytes = ParseLimits::kDefaultMaxLineBytes;
};

bool ParseScreen(const std::string& s, int& w, int& h) {
  char x = 0;
  int a = 0, b = 0;
  if (std::sscanf(s.c_str(), "%d%c%d", &a, &x, &b) != 3 || (x != 'x' && x != 'X') || a < 16 || b < 16 || a > 16384 ||
      b > 16384)
    return false;
  w = a;
  h = b;
  return true;
}

int Fail(const std::string& reason) {
  std::fprintf(stderr, "critters: %s\n", reason.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  CLI::App app{"Figurine Critters: critters walk, you give them jobs."};
  app.add_flag("--headless", o.headless, "Run without a window, sound device or GL, at a fixed frame time");
  app.add_option("--frames", o.frames, "Run this many frames, then quit")->check(CLI::NonNegativeNumber);
  app.add_option("--fixed-dt", o.fixedDt, "Frame time of a headless run in seconds (default 1/60)")
      ->check(CLI::Range(0.0001, 1.0));
  app.add_option("--data-dir", o.dataDir, "Folder for the save game and caches (default: the XDG folders)");
  app.add_option("--content-dir", o.contentDirs, "Extra content folder, searched before the built-in one")
      ->check(CLI::ExistingDirectory);
  app.add_option("--scene", o.scene, "Scene to start with (default: scene 0 of the build list)");
  app.add_flag("--list-scenes", o.listScenes, "Print the build list and quit");
  app.add_option("--screen", o.screen, "Size of the virtual screen of a headless run, or of the window (WxH)");
  app.add_flag("--fullscreen", o.fullscreen, "Open the window full screen");
  app.add_option("--audio-out", o.audioOut, "Write the sound of a headless run to this WAV file");
  app.add_option("--net-connect-timeout", o.netConnectTimeout,
                 "Seconds a web request waits for a connection (default 10)")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--net-timeout", o.netTimeout, "Seconds a web request may take in all (default 30)")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--net-max-response-bytes", o.netMaxResponseBytes,
                 "Largest response a web request accepts, bytes (default 16777216)")
      ->check(CLI::NonNegativeNumber);
  app.add_flag("--tv", o.tv, "Couch mode: run as on a TV box (also CRITTERS_TV=1)");
  app.add_option("--safe-area", o.safeArea,
                 "Simulate a notched screen: insets in pixels from the left, top, right and bottom (L,T,R,B)");
  app.add_option("--max-nesting-depth", o.maxDepth,
                 "Deepest nesting a scene, save game, configuration or replay may have (default 256)")
      ->check(CLI::Range(1, 100000));
  app.add_option("--max-document-bytes", o.maxDocumentBytes,
                 "Largest scene, save game, configuration, table or replay read, bytes (default 16777216)")
      ->check(CLI::PositiveNumber);
  app.add_option("--max-line-bytes", o.maxLineBytes,
                 "Longest line of a translation table or replay, bytes (default 16384)")
      ->check(CLI::PositiveNumber);
  app.add_flag("--version", o.version, "Print the version and quit");
  app.add_option("--trace", o.trace, "Write one JSON line per frame: the level's state and every critter");
  app.add_option("--replay", o.replay, "Feed input events from this file (one JSON line each, by frame)")
      ->check(CLI::ExistingFile);
  app.add_flag("--until-end", o.untilEnd, "Stop when the level ends and print won or lost");
  app.add_option("--screenshot", o.screenshot,
                 "Draw --frames frames (default 1) in a window at the fixed frame time and write the last as PNG");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::string what = e.what();
    return Fail(what);
  }
  if (o.version) {
    std::printf("critters %s\n", CRITTERS_VERSION);
    return 0;
  }
  int screenW = 1280, screenH = 720;
  if (!ParseScreen(o.screen, screenW, screenH)) return Fail("--screen wants WIDTHxHEIGHT, for example 1280x720");
  SafeAreaInsets safeArea;
  if (!o.safeArea.empty()) {
    std::string error;
    if (!DeviceOptions::ParseSafeArea(o.safeArea, safeArea, error)) return Fail(error);
  }

  const bool screenshot = !o.screenshot.empty();
  if (screenshot && o.headless) return Fail("--screenshot draws in a window: leave out --headless");
  if (screenshot && o.frames < 0) o.frames = 1;
  if (screenshot && o.frames < 1) return Fail("--screenshot needs at least one frame");
  bool headless = !screenshot && (o.headless || !HasDisplay());
  EngineOptions eo;
  eo.headless = headless;
  eo.frameTime = o.fixedDt;
  eo.dataDir = o.dataDir;
  eo.contentDirs = o.contentDirs;
  eo.screenWidth = screenW;
  eo.screenHeight = screenH;
  if (!o.audioOut.empty()) eo.extra["audio-out"] = o.audioOut;
  if (!o.netConnectTimeout.empty()) eo.extra["net-connect-timeout"] = o.netConnectTimeout;
  if (!o.netTimeout.empty()) eo.extra["net-timeout"] = o.netTimeout;
  if (!o.netMaxResponseBytes.empty()) eo.extra["net-max-response-bytes"] = o.netMaxResponseBytes;
  if (o.tv) eo.extra["tv"] = "1";
  if (!o.safeArea.empty()) eo.extra["safe-area"] = o.safeArea;
  Paths::SetDataDir(o.dataDir);
  Screen::SetSize(screenW, screenH);
  ParseLimits::maxDepth = o.maxDepth;
  ParseLimits::maxDocumentBytes = o.maxDocumentBytes;
  ParseLimits::maxLineBytes = o.maxLineBytes;

  Engine engine(eo);
  // Ctrl+C and SIGTERM quit like the close button: OnApplicationQuit saves the game.
  engine.AddSystem(QuitSignals::Install(engine));
  if (o.listScenes) {
    const auto& list = engine.scenes().buildList();
    for (size_t i = 0; i < list.size(); ++i) std::printf("%zu %s\n", i, list[i].c_str());
    return 0;
  }

  GameWindow* window = nullptr;
  if (!headless) {
    WindowOptions wo;
    wo.width = screenW;
    wo.height = screenH;
    wo.fullscreen = o.fullscreen;
    std::string error;
    auto w = GameWindow::Open(engine, wo, error);
    if (!w && screenshot) return Fail("--screenshot needs a display (SDL_VIDEODRIVER=offscreen or Xvfb): " + error);
    if (!w) {
      Log::Warning("critters: no window ({}), running headless", error);
      headless = true;
    } else {
      window = w.get();
      engine.AddSystem(std::move(w));
    }
  }

  // The simulated safe area must leave some of the screen (the window's, once it is open).
  if (!o.safeArea.empty() && !DeviceOptions::Fits(safeArea, Screen::width(), Screen::height()))
    return Fail("--safe-area " + o.safeArea + " is larger than the " + std::to_string(Screen::width()) + "x" +
                std::to_string(Screen::height()) + " screen");

  std::string scene = o.scene;
  if (scene.empty()) {
    if (engine.scenes().buildList().empty()) return Fail("the build list is empty: no scene to start");
    scene = engine.scenes().buildList().front();
  }
  // Level tools: trace, replay, stop at the end.
  LevelRunner* runner = nullptr;
  if (!o.trace.empty() || !o.replay.empty() || o.untilEnd || !headless) {
    auto r = std::make_unique<LevelRunner>(engine);
    if (!o.trace.empty() && !r->OpenTrace(o.trace)) return Fail("cannot write the trace to " + o.trace);
    if (!o.replay.empty()) {
      std::string text, error;
      std::vector<ReplayEvent> events;
      if (!Files::ReadText(o.replay, text)) return Fail("cannot read " + o.replay);
      if (!LevelRunner::ParseReplay(text, events, error)) return Fail(o.replay + ": " + error);
      r->SetReplay(std::move(events));
    }
    r->SetStopAtEnd(o.untilEnd);
    // A window run plays on from level to level (there is no summary screen yet).
    r->SetAdvanceAtEnd(!headless && !o.untilEnd && !screenshot);
    runner = r.get();
    engine.AddSystem(std::move(r));
  }

  if (std::string error = engine.scenes().LoadSceneNow(scene); !error.empty()) return Fail(error);

  // Headless runs end after --frames (default 600, ten seconds of game); windows when closed.
  int frames = o.frames;
  // --until-end runs until the level is over (at most an hour of frames, in case it never is).
  if (o.untilEnd && frames < 0) frames = static_cast<int>(3600.0 / o.fixedDt);
  if (headless && frames < 0) frames = 600;
  auto start = std::chrono::steady_clock::now();
  auto last = start;
  int ran = 0;
  while (!engine.quitRequested() && (frames < 0 || ran < frames)) {
    if (QuitSignals::Received()) {
      if (!engine.quitting()) engine.Quit();
      break;
    }
    double dt = o.fixedDt;
    if (screenshot && ran == frames - 1 && !RenderSystem::Get()->SaveScreenshot(o.screenshot))
      return Fail("cannot take a screenshot: no OpenGL in this run");
    if (!headless && !screenshot) {
      auto now = std::chrono::steady_clock::now();
      dt = std::chrono::duration<double>(now - last).count();
      last = now;
      if (ran == 0) dt = 1.0 / 60.0;
    }
    engine.RunFrame(dt);
    ++ran;
    if (!headless && window && !screenshot) {
      // Respect a target frame rate when vsync does not hold us back.
      int fps = engine.clock().targetFrameRate;
      if (fps > 0) {
        auto frameEnd = last + std::chrono::duration<double>(1.0 / fps);
        std::this_thread::sleep_until(frameEnd);
      }
    }
  }
  if (!engine.quitting()) engine.Quit();
  if (screenshot) {
    if (RenderSystem::Get()->capture().empty()) return Fail("the screenshot was not drawn");
    std::printf("critters: wrote %s (%dx%d) after %d frames\n", o.screenshot.c_str(),
                RenderSystem::Get()->capture().width, RenderSystem::Get()->capture().height, ran);
  }

  auto wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (o.untilEnd) {
    if (!runner->ended()) return Fail("the level did not end within " + std::to_string(ran) + " frames");
    std::printf("%s\n", runner->ResultLine().c_str());
    return 0;
  }
  if (headless) {
    Scene* s = engine.scenes().activeScene();
    std::printf("critters: headless run of scene %s: %d frames, %.2f s of game time, %zu objects, %.3f s wall time\n",
                s->name().c_str(), ran, engine.clock().time, s->objectCount(), wall);
  }
  return 0;
}
