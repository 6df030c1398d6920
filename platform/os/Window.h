#pragma once
// The game window: an SDL window with an OpenGL 3.3 core context. As an engine system it
// pumps the window's events at the start of every frame (close -> quit, minimise or focus
// loss -> application pause, resize -> screen size) and shows the frame at its end.
// In a browser the window is the page's canvas: it draws at the screen's pixel ratio capped by
// the quality level, takes the safe area from the page, and a hidden tab pauses the game at once
// (a hidden tab runs no frames).

#include "platform/core/EngineSystem.h"

#include <functional>
#include <string>

union SDL_Event;

struct WindowOptions {
  std::string title = "Figurine Critters";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool resizable = true;
  bool vsync = true;
};

class GameWindow : public EngineSystem {
 public:
  /// Opens the window; returns null with `error` set when there is no display.
  static std::unique_ptr<GameWindow> Open(Engine& engine, const WindowOptions& options, std::string& error);
  ~GameWindow() override;

  void BeginFrame() override;
  void EndFrame() override;
  /// Delivers the pending window events (to the listener first); safe to call more than once
  /// a frame. The input system calls it before it reads this frame's input.
  void PumpEvents();
  /// Makes the window's GL context current.
  void MakeCurrent();

  int drawableWidth() const;
  int drawableHeight() const;
  void SetVSync(bool on);
  /// Waits for this many display refreshes per shown frame (0: none; 2 halves the rate).
  void SetSwapInterval(int refreshes);
  void SetFullscreen(bool on);
  /// Other systems (input) see every event first; return true to swallow it.
  void SetEventListener(std::function<bool(const SDL_Event&)> listener) { listener_ = std::move(listener); }
  /// Clears to this colour at the start of each frame when set (the renderer clears itself).
  float clearColor[4] = {0.45f, 0.7f, 0.95f, 1.0f};
  bool clearEachFrame = false;

  void* sdlWindow() const { return window_; }

 private:
  GameWindow(Engine& engine) : engine_(engine) {}
  Engine& engine_;
  void* window_ = nullptr;
  void* context_ = nullptr;
  bool minimized_ = false;
  bool hidden_ = false;
  bool focused_ = true;
  std::function<bool(const SDL_Event&)> listener_;
#ifdef __EMSCRIPTEN__
  /// Sees the page's visibility as it changes, between frames.
  static int WatchPage(void* window, SDL_Event* event);
  /// Follows the page once a frame: the pixel ratio, the screen size, the safe area.
  void FollowPage();
  void ApplySafeArea();
  float pixelRatio_ = 0;
  int safeAreaVersion_ = -1;
  int safeAreaWidth_ = 0, safeAreaHeight_ = 0;
#endif
};
