#pragma once
// The engine system that brings input into the frame: it listens to the game window's events,
// turns them into input events (mouse position flipped to a bottom-left origin, key names) and
// applies the queue first thing in every frame. While a window is open it also reads the game
// controllers (GameControllers).

#include "platform/core/EngineSystem.h"

#include <memory>

union SDL_Event;
class GameControllers;
class GameWindow;

class InputSystem : public EngineSystem {
 public:
  explicit InputSystem(Engine& engine);
  ~InputSystem() override;
  void BeginFrame() override;

  /// Translates one window event into input events; true when it was input.
  bool OnWindowEvent(const SDL_Event& e);

 private:
  Engine& engine_;
  GameWindow* attached_ = nullptr;
  std::unique_ptr<GameControllers> controllers_;
};
