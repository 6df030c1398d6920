/*
 * Ties the window to Input once a frame: BeginFrame looks up the window and pumps its events,
 * OnWindowEvent queues them as translated InputEvents, and Input::BeginFrame then applies the
 * queue. The controllers are offered an event first, and it is translated here only if it was not
 * theirs. Without a window the frame still applies what code has injected. Input and Padlink keep
 * global state, so construction and destruction both clear it.
 */
#include "platform/input/InputSystem.h"

#include "platform/core/Engine.h"
#include "platform/input/GameControllers.h"
#include "platform/input/Input.h"
#include "platform/input/Padlink.h"
#include "platform/os/Window.h"
#include "platform/render/Screen.h"

#include <SDL.h>

[[maybe_unused]] static const int kInputSystem =
    RegisterEngineSystem("input", 0, [](Engine& e) { return std::make_unique<InputSystem>(e); });

InputSystem::InputSystem(Engine& engine) : engine_(engine) {
  Input::Reset();
  // The action maps of this run; the joysticks come as the window finds them.
  Padlink::Reset();
  // A missing or bad file is only logged. Padlink then has no players and isReady() stays false,
  // while plain Input queries work as usual.
  Padlink::LoadFromContent(engine.resources());
}

// The listener holds a raw `this`, so it has to be taken off the window before this object is
// gone.
InputSystem::~InputSystem() {
  // The window joined after this system and is torn down after it.
  if (attached_) attached_->SetEventListener(nullptr);
  controllers_.reset();
  Input::Reset();
  Padlink::Reset();
}

void InputSystem::BeginFrame() {
  // The window joins after the engine is built; attach to it on the first frame it is there,
  // and pump its events now so this frame sees them.
  GameWindow* w = engine_.GetSystem<GameWindow>();
  // Comparing pointers also catches the window going away: the pads are then dropped and nothing
  // is pumped.
  if (w != attached_) {
    attached_ = w;
    controllers_.reset();
    if (w) {
      controllers_ = std::make_unique<GameControllers>();
      w->SetEventListener([this](const SDL_Event& e) { return OnWindowEvent(e); });
    }
  }
  if (w) w->PumpEvents();
  Input::BeginFrame(engine_.clock().frameCount);
}

bool InputSystem::OnWindowEvent(const SDL_Event& e) {
  if (!attached_) return false;
  if (controllers_ && controllers_->OnEvent(e)) return true;
  SDL_Window* win = static_cast<SDL_Window*>(attached_->sdlWindow());
  int ww = 1, wh = 1;
  SDL_GetWindowSize(win, &ww, &wh);
  // Mouse events come in window units, which can each cover several pixels on a high-density
  // display. With a window of 800 by 600 and a drawable and screen of 1600 by 1200, a click at
  // (100, 50) becomes (200, 1200 - 100) = (200, 1100).
  const float sx = static_cast<float>(attached_->drawableWidth()) / static_cast<float>(ww > 0 ? ww : 1);
  const float sy = static_cast<float>(attached_->drawableHeight()) / static_cast<float>(wh > 0 ? wh : 1);
  // Window pixels from the top left -> screen pixels from the bottom left.
  auto point = [&](int x, int y) {
    return Vector2(static_cast<float>(x) * sx, static_cast<float>(Screen::height()) - static_cast<float>(y) * sy);
  };
  InputEvent ev;
  switch (e.type) {
    case SDL_MOUSEMOTION: {
      // SDL also makes mouse events out of touches. They are swallowed, since the finger events
      // below already report the same contact.
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      Vector2 p = point(e.motion.x, e.motion.y);
      ev.kind = InputEvent::Kind::PointerMove;
      ev.x = p.x;
      ev.y = p.y;
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;
      Vector2 p = point(e.button.x, e.button.y);
      ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp;
      ev.x = p.x;
      ev.y = p.y;
      ev.button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
      break;
    }
    case SDL_MOUSEWHEEL:
      ev.kind = InputEvent::Kind::Scroll;
      ev.x = static_cast<float>(e.wheel.x);
      ev.y = static_cast<float>(e.wheel.y);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (e.key.repeat) return true;
      ev.kind = e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
      ev.name = SDL_GetKeyName(e.key.keysym.sym);
      if (ev.name.empty()) return true;
      break;
    case SDL_TEXTINPUT:
      ev.kind = InputEvent::Kind::Text;
      ev.name = e.text.text;
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      ev.kind = e.type == SDL_FINGERDOWN ? InputEvent::Kind::FingerDown
                : e.type == SDL_FINGERUP ? InputEvent::Kind::FingerUp
                                         : InputEvent::Kind::FingerMove;
      // Finger ids start at 1 because touch 0 is the mouse: SDL id 2003 gives 1 + 3 = 4.
      ev.button = 1 + static_cast<int>(e.tfinger.fingerId % 1000);
      ev.x = e.tfinger.x * static_cast<float>(Screen::width());
      ev.y = (1.0f - e.tfinger.y) * static_cast<float>(Screen::height());
      break;
    default:
      return false;
  }
  Input::Inject(ev);
  return true;
}
