#pragma once
// Delivery of UI events to the handler interfaces of EventInterfaces.h, for the event system
// and for components that pass events on (a scroll rect inside another hands a drag to its
// parents):
//
//   ExecuteEvents::Execute<IDragHandler>(w, [&](IDragHandler& h) { h.OnDrag(e); });
//
// Execute sends to every enabled handler on one object; GetEventHandler finds the object at
// or above `w` that handles the event; ExecuteHierarchy sends to that object;
// ExecuteAncestors sends to every handler on the objects above `w` (parent to root).

#include "platform/core/Component.h"
#include "platform/core/Widget.h"
#include "platform/ui/EventInterfaces.h"

#include <cstdint>
#include <vector>

class ExecuteEvents {
 public:
  /// True when an enabled component on `w` handles H.
  template <typename H>
  static bool CanHandle(const Widget* w) {
    if (!w) return false;
    for (const auto& c : w->components())
      if (!c->IsDestroyed() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
    return false;
  }

  /// Sends an event to every handler of type H on `w`; true when there was one.
  template <typename H, typename F>
  static bool Execute(Widget* w, F&& f) {
    if (!w || w->IsDestroyed() || !w->activeInHierarchy()) return false;
    // Handlers may change the object: collect first, then call those still there.
    std::vector<Ref<Component>> handlers;
    for (const auto& c : w->components())
      if (!c->IsDestroyed() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) handlers.emplace_back(c.get());
    if (!handlers.empty()) ++dispatched_;
    for (auto& r : handlers)
      if (Component* c = r.Get())
        if (c->isActiveAndEnabled()) f(*dynamic_cast<H*>(c));
    return !handlers.empty();
  }

  /// Events delivered so far (the UI system tells from it whether handlers ran).
  static std::uint64_t dispatchCount() { return dispatched_; }

  /// The object at or above `w` that handles H (null when none).
  template <typename H>
  static Widget* GetEventHandler(Widget* w) {
    for (Transform* t = w ? &w->transform() : nullptr; t; t = t->parent())
      if (CanHandle<H>(t->widget())) return t->widget();
    return nullptr;
  }

  /// Sends to the object GetEventHandler finds; returns it.
  template <typename H, typename F>
  static Widget* ExecuteHierarchy(Widget* w, F&& f) {
    Widget* h = GetEventHandler<H>(w);
    if (h) Execute<H>(h, f);
    return h;
  }

  /// Sends to the handlers on every object above `w`, from the parent up; the number of
  /// objects that had one.
  template <typename H, typename F>
  static int ExecuteAncestors(Widget* w, F&& f) {
    int n = 0;
    for (Transform* t = w ? w->transform().parent() : nullptr; t; t = t->parent())
      if (Execute<H>(t->widget(), f)) ++n;
    return n;
  }

  /// True when `ancestor` is `w` or above it.
  static bool IsAncestorOrSelf(const Widget* ancestor, const Widget* w);

 private:
  static inline std::uint64_t dispatched_ = 0;
};
