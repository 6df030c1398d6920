/*
 * Answers the focus code's questions about input and moves the UI selection. The controller,
 * button and confirm questions go to an installed query first and otherwise to the input service,
 * which counts as absent until it is ready. Keyboard navigation is worked out here from raw key
 * and pointer presses and kept between frames in one shared record.
 */
#include "framework/input/FocusInput.h"

#include "framework/input/GameEngineInput.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/Widget.h"
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ExecuteEvents.h"
#include "platform/ui/Selectable.h"

#include <cstdint>

namespace {

constexpr const char* kFocusNavigationKeys[] = {"up", "down", "left", "right", "tab", "return", "keypad enter"};

struct FocusKeyboardWatch {
  const Engine* engine = nullptr;
  std::uint64_t frame = ~0ull;
  bool on = false;
};

FocusKeyboardWatch& FocusWatch() {
  static FocusKeyboardWatch w;
  return w;
}

FocusInput::Queries& FocusQueries() {
  static FocusInput::Queries q;
  return q;
}

bool FocusPointerWentDown() {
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
  // An installed query has the last word: when it says false, the input service is not asked.
  if (FocusQueries().isControllerConnected) return FocusQueries().isControllerConnected();
  GameEngineInput* input = FocusInputService();
  return input && input->IsControllerConnected();
}

bool FocusInput::KeyboardNavigation() {
  if (!Engine::HasCurrent()) return false;
  FocusKeyboardWatch& w = FocusWatch();
  const Engine* engine = &Engine::Current();
  const std::uint64_t frame = Time::frameCount();
  if (w.engine != engine) w.on = false;
  // The first call in a frame reads the keys and later calls get the stored answer. The state
  // outlasts the press: Tab in frame 10 still counts in frame 50 if no pointer went down between.
  // A press in a frame without a call goes unnoticed.
  if (w.engine != engine || w.frame != frame) {
    for (const char* key : kFocusNavigationKeys)
      if (Input::GetKeyDown(key)) w.on = true;
    // Checked after the keys, so a pointer press wins over a key pressed in the same frame.
    if (FocusPointerWentDown()) w.on = false;
    w.engine = engine;
    w.frame = frame;
  }
  return w.on;
}

bool FocusInput::HighlightShown() { return IsControllerConnected() || KeyboardNavigation(); }

bool FocusInput::IsAnyButtonDown() {
  if (FocusQueries().isAnyButtonDown) return FocusQueries().isAnyButtonDown();
  GameEngineInput* input = FocusInputService();
  return input && input->IsAnyButtonDown(-1);
}

bool FocusInput::SubmitDown() {
  if (FocusQueries().submitDown) return FocusQueries().submitDown();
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

// Replaces all three answers together; a function left empty returns to the built-in answer even
// if it was set before.
void FocusInput::SetQueries(Queries queries) { FocusQueries() = std::move(queries); }

// Clears the remembered engine as well, so the next KeyboardNavigation call reads the keys again
// even within the same frame. Installed queries stay.
void FocusInput::Reset() { FocusWatch() = FocusKeyboardWatch{}; }

namespace {

/// May take the focus as its menu opens (the menu's canvas group may not have told it yet that
/// input is back, so the control's own flag counts).
bool CanTakeFocusOnOpening(const Selectable* s) {
  return s && !s->IsDestroyed() && s->widget()->activeInHierarchy() && s->interactable;
}

}  // namespace

void FocusInput::FocusOpenedMenu(Widget* menu, Widget* initial, const std::vector<Ref<Selectable>>& candidates) {
  Widget* selected = selectedWidget();
  if (selected && selected->activeInHierarchy() && ExecuteEvents::IsAncestorOrSelf(menu, selected)) return;
  Selectable* target = nullptr;
  if (initial) {
    Selectable* s = initial->GetComponent<Selectable>();
    // Only one control below is tried; if it cannot take the focus, the search goes on with the
    // candidates, not with its siblings.
    if (!s) s = initial->GetComponentInChildren<Selectable>();
    if (CanTakeFocusOnOpening(s)) target = s;
  }
  for (const Ref<Selectable>& r : candidates) {
    if (target) break;
    if (CanTakeFocusOnOpening(r.Get())) target = r.Get();
  }
  // Without a usable target the selection stays where it was, even outside the menu.
  if (target) SetSelectedWidget(target->widget());
}
