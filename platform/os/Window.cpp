#include "platform/os/Window.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Screen.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include "platform/os/DeviceOptions.h"
#include "platform/os/PageProbe.h"
#include "platform/render/QualitySettings.h"

#include <GLES3/gl3.h>
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#else
#include <epoxy/gl.h>
#endif

#ifdef __EMSCRIPTEN__
namespace {

double DevicePixelRatio() {
  return EM_ASM_DOUBLE({ return window.devicePixelRatio || 1; });
}

// SDL sizes the canvas at the ratio the page gives it (web/library.js): this one.
void SetPagePixelRatio(float ratio) {
  EM_ASM({ Module['pixelRatio'] = $0; }, ratio);
}

}  // namespace
#endif

std::unique_ptr<GameWindow> GameWindow::Open(Engine& engine, const WindowOptions& options, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
#ifdef __EMSCRIPTEN__
  // In the browser: WebGL 2, which speaks OpenGL ES 3.0.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
#ifdef __EMSCRIPTEN__
  const float pixelRatio = QualitySettings::Current().PixelRatio(DevicePixelRatio());
  SetPagePixelRatio(pixelRatio);
#endif
  SDL_Window* win = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options.width, options.height, flags);
  if (!win) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(win);
  if (!ctx) {
    error = SDL_GetError();
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  auto w = std::unique_ptr<GameWindow>(new GameWindow(engine));
  w->window_ = win;
  w->context_ = ctx;
  w->SetVSync(options.vsync);
  Screen::SetSize(w->drawableWidth(), w->drawableHeight());
  Screen::SetFullScreen(options.fullscreen);
  const int display = SDL_GetWindowDisplayIndex(win);
  float ddpi = 0;
  if (SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0) Screen::SetDpi(ddpi);
  // The display's own mode: the native resolution the quality and device services start from.
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(display, &mode) == 0)
    Screen::SetCurrentResolution(Resolution{mode.w, mode.h, mode.refresh_rate > 0 ? mode.refresh_rate : 60});
  Log::Info("GameWindow: {}x{}, OpenGL {}", w->drawableWidth(), w->drawableHeight(),
            reinterpret_cast<const char*>(glGetString(GL_VERSION)));
#ifdef __EMSCRIPTEN__
  w->pixelRatio_ = pixelRatio;
  w->ApplySafeArea();
  SDL_AddEventWatch(&GameWindow::WatchPage, w.get());
  PageProbe::Publish();
#endif
  return w;
}

GameWindow::~GameWindow() {
#ifdef __EMSCRIPTEN__
  SDL_DelEventWatch(&GameWindow::WatchPage, this);
#endif
  Screen::SetCurrentResolution({});
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int GameWindow::drawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
  return w;
}

int GameWindow::drawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
  return h;
}

void GameWindow::SetVSync(bool on) { SetSwapInterval(on ? 1 : 0); }

void GameWindow::SetSwapInterval(int refreshes) {
  refreshes = refreshes < 0 ? 0 : refreshes;
  // Not every driver can wait for more than one refresh: then every refresh it is.
  if (SDL_GL_SetSwapInterval(refreshes) != 0 && refreshes > 1) SDL_GL_SetSwapInterval(1);
}

void GameWindow::SetFullscreen(bool on) {
  SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  Screen::SetFullScreen(on);
}

void GameWindow::BeginFrame() {
  PumpEvents();
#ifdef __EMSCRIPTEN__
  FollowPage();
#endif
  MakeCurrent();
  if (clearEachFrame) {
    glViewport(0, 0, drawableWidth(), drawableHeight());
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
}

void GameWindow::MakeCurrent() {
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
}

void GameWindow::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (listener_ && listener_(e)) continue;
    switch (e.type) {
      case SDL_QUIT:
        engine_.Quit();
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED:
            minimized_ = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
            minimized_ = false;
            break;
          // A browser tab that is hidden (in the browser the page's watch has taken it already).
          case SDL_WINDOWEVENT_HIDDEN:
#ifndef __EMSCRIPTEN__
            hidden_ = true;
#endif
            break;
          case SDL_WINDOWEVENT_SHOWN:
#ifndef __EMSCRIPTEN__
            hidden_ = false;
#endif
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED:
            Screen::SetSize(drawableWidth(), drawableHeight());
            break;
          default:
            break;
        }
        // As a phone app goes to the background: minimised or unfocused means paused.
        engine_.SetApplicationPaused(minimized_ || hidden_ || !focused_);
        break;
      default:
        break;
    }
  }
}

void GameWindow::EndFrame() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

#ifdef __EMSCRIPTEN__
int GameWindow::WatchPage(void* window, SDL_Event* event) {
  // A hidden tab runs no frames, so the game would only see that it was hidden once it is shown
  // again: the pause comes here, as the page sends it (the sound stops, the game is saved).
  if (event->type != SDL_WINDOWEVENT) return 1;
  const Uint8 what = event->window.event;
  if (what != SDL_WINDOWEVENT_HIDDEN && what != SDL_WINDOWEVENT_SHOWN) return 1;
  auto* self = static_cast<GameWindow*>(window);
  const bool hidden = what == SDL_WINDOWEVENT_HIDDEN;
  if (hidden == self->hidden_) return 1;
  self->hidden_ = hidden;
  if (hidden)
    Log::Info("GameWindow: the page is hidden, the game pauses");
  else
    Log::Info("GameWindow: the page is shown, the game goes on");
  self->engine_.SetApplicationPaused(self->minimized_ || self->hidden_ || !self->focused_);
  return 1;
}

void GameWindow::FollowPage() {
  // 1. The pixel ratio: the screen's, capped by the quality level, which may have changed.
  const float ratio = QualitySettings::Current().PixelRatio(DevicePixelRatio());
  if (ratio != pixelRatio_) {
    pixelRatio_ = ratio;
    SetPagePixelRatio(ratio);
    auto* win = static_cast<SDL_Window*>(window_);
    int w = 0, h = 0;
    SDL_GetWindowSize(win, &w, &h);
    // The same size in CSS pixels: SDL sizes the canvas again at the page's new ratio.
    SDL_SetWindowSize(win, w, h);
    Screen::SetSize(drawableWidth(), drawableHeight());
    Log::Info("GameWindow: {}x{} pixels, {} to a CSS pixel", drawableWidth(), drawableHeight(), ratio);
  }
  // 2. The safe area, when the page has measured it again or the screen has changed size.
  ApplySafeArea();
}

void GameWindow::ApplySafeArea() {
  const int version = EM_ASM_INT({ return Module['safeAreaVersion'] | 0; });
  const int w = Screen::width(), h = Screen::height();
  if (version == safeAreaVersion_ && w == safeAreaWidth_ && h == safeAreaHeight_) return;
  safeAreaVersion_ = version;
  safeAreaWidth_ = w;
  safeAreaHeight_ = h;
  // A safe area given on the command line (a simulated notch) stands instead of the page's.
  if (engine_.options().safeArea) return;
  // 1. The page's insets (CSS pixels from the left, top, right and bottom edges) in pixels.
  int cssWidth = 0, cssHeight = 0;
  SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &cssWidth, &cssHeight);
  const float scale = cssWidth > 0 ? static_cast<float>(w) / static_cast<float>(cssWidth) : 1;
  float v[4];
  for (int i = 0; i < 4; ++i) {
    const double css = EM_ASM_DOUBLE({ return (Module['safeAreaInsets'] || [])[$0] || 0; }, i);
    v[i] = std::round(static_cast<float>(std::max(css, 0.0)) * scale);
  }
  const SafeAreaInsets insets{v[0], v[1], v[2], v[3]};
  // 2. The rest of the screen is the safe area; insets that leave nothing leave the whole screen.
  Screen::SetSafeArea(DeviceOptions::Fits(insets, w, h) ? DeviceOptions::SafeAreaRect(insets, w, h) : Rect{});
  Log::Info("GameWindow: safe area insets {},{},{},{} of {}x{} pixels", v[0], v[1], v[2], v[3], w, h);
}
#endif
