/*
 * Polls the back action and grants it to one caller per frame. Take asks Down first, then compares
 * the current engine and frame with those of the last granted press.
 */
#include "framework/input/BackKey.h"

#include "framework/input/GameEngineInput.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"

#include <cstdint>

namespace {

struct Taken {
  const Engine* engine = nullptr;
  std::uint64_t frame = ~0ull;
};

Taken& LastTaken() {
  static Taken t;
  return t;
}

}  // namespace

bool BackKey::Down() {
  // "UICancel" of any player; before the input service is up, the keys it maps.
  GameEngineInput* input = GameEngineInput::Instance();
  if (input && input->IsReady()) return input->GetButtonDown(GameEngineInputActionID::UICancel, -1);
  return Input::GetKeyDown("escape") || Input::GetKeyDown("button b");
}

bool BackKey::Take() {
  if (!Down() || !Engine::HasCurrent()) return false;
  Taken& t = LastTaken();
  const Engine* engine = &Engine::Current();
  const std::uint64_t frame = Time::frameCount();
  // The engine counts too: a press taken in frame 5 of one engine must not block frame 5 of
  // another.
  if (t.engine == engine && t.frame == frame) return false;
  t.engine = engine;
  t.frame = frame;
  return true;
}
