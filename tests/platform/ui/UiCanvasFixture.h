#pragma once
// A running engine with an event system and one canvas at scale 1 over the 1280 x 720 test
// screen (canvas units are pixels, the canvas centre is the screen centre), and helpers to
// build small UIs in code and drive them with the pointer and keys.

#include "platform/core/Widget.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "tests/support/TestEngine.h"

#include <string>

class UiCanvasTest : public EngineTest {
 protected:
  void SetUp() override {
    Widget* es = Widget::Create("EventSystem");
    events = es->AddComponent<EventSystem>();
    Widget* c = Widget::Create("Canvas");
    canvas = c->AddComponent<Canvas>();
    env.Step();
  }

  /// A child of `parent` (the canvas by default) with a rect of `size`, centred on its parent.
  Widget* Make(const std::string& name, Widget* parent = nullptr, Vector2 size = {100, 100}) {
    Widget* w = Widget::Create(name);
    w->transform().SetParent(parent ? &parent->transform() : &canvas->widget()->transform(), false);
    RectTransform* rt = w->GetComponent<RectTransform>();
    if (!rt) rt = w->AddComponent<RectTransform>();
    rt->sizeDelta = size;
    return w;
  }
  template <typename T>
  T* Add(Widget* w) {
    return w->AddComponent<T>();
  }
  static RectTransform* RT(Widget* w) { return w->GetComponent<RectTransform>(); }
  /// The object at "A/B" below `w`.
  static Widget* Child(Widget* w, const char* path) {
    Transform* t = w->transform().Find(path);
    return t ? t->widget() : nullptr;
  }

  /// The child's rectangle in its parent's terms: x from the parent's left edge, y from its
  /// top edge (down), width and height.
  static Rect InParent(Widget* child) {
    RectTransform* c = RT(child);
    RectTransform* p = c->parentRect();
    const Rect pr = p->rect(), cr = c->rect();
    const Vector3 lp = child->transform().localPosition();
    return Rect{lp.x + cr.x - pr.x, pr.yMax() - (lp.y + cr.yMax()), cr.width, cr.height};
  }
  /// Centre of the element on the screen, pixels.
  static Vector2 ScreenCentre(Widget* w) {
    const Rect r = RT(w)->screenRect();
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  }

  void Click(Vector2 p) {
    Input::InjectPointer(true, p.x, p.y);
    Input::InjectPointer(false, p.x, p.y);
    env.Step(2);
  }
  /// Presses at `from`, moves in `steps` frames to `to` and releases there.
  void Drag(Vector2 from, Vector2 to, int steps, bool release = true) {
    Input::InjectPointer(true, from.x, from.y);
    env.Step();
    for (int i = 1; i <= steps; ++i) {
      const Vector2 p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
      Input::InjectPointerMove(p.x, p.y);
      env.Step();
    }
    if (release) {
      Input::InjectPointer(false, to.x, to.y);
      env.Step();
    }
  }
  void Key(const char* name) {
    Input::InjectKey(name);
    env.Step(2);
  }

  EventSystem* events = nullptr;
  Canvas* canvas = nullptr;
};
