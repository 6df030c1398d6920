/*
 * Answers the scroll views' input questions, from installed queries where they are set and
 * otherwise from the event system and the keyboard. The watch and the queries are function-local
 * statics, shared by all callers. The watch remembers the selection last seen, so a change can be
 * told from a selection that merely lasts.
 */
#include "framework/ui/ScrollViewInput.h"

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/Widget.h"
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"

#include <cstdint>

namespace {

struct SelectionWatch {
  const Engine* engine = nullptr;
  std::uint64_t frame = ~0ull;
  Ref<Widget> last, just;
};

SelectionWatch& Watch() {
  static SelectionWatch w;
  return w;
}

ScrollViewInput::Queries& Installed() {
  static ScrollViewInput::Queries q;
  return q;
}

}  // namespace

Widget* ScrollViewInput::selectedWidget() {
  EventSystem* es = EventSystem::current();
  return es ? es->currentSelectedGameObject() : nullptr;
}

Widget* ScrollViewInput::justSelectedWidget() {
  if (Installed().justSelectedWidget) return Installed().justSelectedWidget();
  // Once per frame (and afresh for a new engine): the selection now against last frame's.
  if (!Engine::HasCurrent()) return nullptr;
  SelectionWatch& w = Watch();
  const Engine* engine = &Engine::Current();
  const std::uint64_t frame = Time::frameCount();
  if (w.engine != engine || w.frame != frame) {
    Widget* now = selectedWidget();
    // Forgetting the old engine's selection makes one already present in the new engine count as
    // just selected.
    if (w.engine != engine) w.last.Reset();
    // If the selection goes from A to B, this frame answers B however often it is asked, and the
    // next frame answers null.
    w.just.Reset(now != w.last.Get() ? now : nullptr);
    w.last.Reset(now);
    w.engine = engine;
    w.frame = frame;
  }
  return w.just.Get();
}

bool ScrollViewInput::GetButtonDown(std::string_view name) {
  // Tested before the installed query, which therefore never receives an empty name.
  if (name.empty()) return false;
  if (Installed().buttonDown) return Installed().buttonDown(name);
  return Input::GetKeyDown(name);
}

void ScrollViewInput::SetQueries(Queries queries) { Installed() = std::move(queries); }
