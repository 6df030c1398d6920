#include "framework/input/FocusInput.h"

#include "framework/input/GameEngineInput.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/Widget.h"
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"

#include <cstdint>

namespace {

constexpr const char* kNavigationKeys[] = {"up", "down", "left", "right", "tab", "return", "keypad enter"};

struct KeyboardWatch {
  const Engine* engine = nullptr;
  std::uint64_t frame = ~0ull;
  bool on = false;
};

KeyboardWatch& Watch() {
  static KeyboardWatch w;
  return w;
}

FocusInput::Queries& Installed() {
  static FocusInput::Queries q;
  return q;
}

bool PointerWentDown() {
  if (Input::GetMouseButtonDown(0) || Input::GetMouseButtonDown(1)) return true;
  for (const Touch& t : Input::touches())
    if (t.fingerId > 0 && t.phase == TouchPhase::Began) return true;
  return false;
}

/// The input service, once its mapping library is up.
GameEngineInput* FocusInputService() {
  GameEngineInput* input = GameEngineInput::Instance();
  return input && input->IsReady() ? input : nullptr;
}

}  // namespace

bool FocusInput::IsControllerConnected() {
  if (Installed().isControllerConnected) return Installed().isControllerConnected();
  GameEngineInput* input = FocusInputService();
  return input && input->IsControllerConnected();
}

bool FocusInput::KeyboardNavigation() {
  if (!Engine::HasCurrent()) return false;
  KeyboardWatch& w = Watch();
  const Engine* engine = &Engine::Current();
  const std::uint64_t frame = Time::frameCount();
  if (w.engine != engine) w.on = false;
  if (w.engine != engine || w.frame != frame) {
    for (const char* key : kNavigationKeys)
      if (Input::GetKeyDown(key)) w.on = true;
    if (PointerWentDown()) w.on = false;
    w.engine = engine;
    w.frame = frame;
  }
  return w.on;
}

bool FocusInput::HighlightShown() { return IsControllerConnected() || KeyboardNavigation(); }

bool FocusInput::IsAnyButtonDown() {
  if (Installed().isAnyButtonDown) return Installed().isAnyButtonDown();
  GameEngineInput* input = FocusInputService();
  return input && input->IsAnyButtonDown(-1);
}

bool FocusInput::SubmitDown() {
  if (Installed().submitDown) return Installed().submitDown();
  GameEngineInput* input = FocusInputService();
  return input && input->GetButtonDown("UISubmit", -1);
}

bool FocusInput::NewsfeedShowing() { return GameEngineInput::NewsfeedShowing(); }

Widget* FocusInput::selectedWidget() {
  EventSystem* es = EventSystem::current();
  return es ? es->currentSelectedGameObject() : nullptr;
}

void FocusInput::SetSelectedWidget(Widget* w) {
  if (GameEngineInput* input = GameEngineInput::Instance()) {
    input->selectedWidget(w);
    return;
  }
  EventSystem* es = EventSystem::current();
  if (!es) return;
  es->SetSelectedGameObject(nullptr);
  es->SetSelectedGameObject(w);
}

void FocusInput::SetQueries(Queries queries) { Installed() = std::move(queries); }

void FocusInput::Reset() { Watch() = KeyboardWatch{}; }
