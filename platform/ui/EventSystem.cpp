#include "platform/ui/EventSystem.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Widget.h"
#include "platform/input/Input.h"
#include "platform/ui/EventInterfaces.h"
#include "platform/ui/UISystem.h"

#include <algorithm>

namespace {

std::vector<EventSystem*>& Systems() {
  static std::vector<EventSystem*> s;
  return s;
}

template <typename H>
bool HasHandler(const Widget* w) {
  for (const auto& c : w->components())
    if (!c->IsDestroyed() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
  return false;
}

/// Sends an event to every handler of type H on `w`; true when there was one.
template <typename H, typename F>
bool Execute(Widget* w, F&& f) {
  if (!w || w->IsDestroyed() || !w->activeInHierarchy()) return false;
  std::vector<Ref<Component>> handlers;
  for (const auto& c : w->components())
    if (!c->IsDestroyed() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) handlers.emplace_back(c.get());
  for (auto& r : handlers)
    if (Component* c = r.Get())
      if (c->isActiveAndEnabled()) f(*dynamic_cast<H*>(c));
  return !handlers.empty();
}

/// The object at or above `w` that handles H.
template <typename H>
Widget* GetEventHandler(Widget* w) {
  for (Transform* t = w ? &w->transform() : nullptr; t; t = t->parent())
    if (HasHandler<H>(t->widget())) return t->widget();
  return nullptr;
}

template <typename H, typename F>
Widget* ExecuteHierarchy(Widget* w, F&& f) {
  Widget* h = GetEventHandler<H>(w);
  if (h) Execute<H>(h, f);
  return h;
}

bool IsAncestorOrSelf(const Widget* a, const Widget* w) {
  for (const Transform* t = w ? &w->transform() : nullptr; t; t = t->parent())
    if (t->widget() == a) return true;
  return false;
}

}  // namespace

Widget* BaseEventData::selectedObject() const { return eventSystem ? eventSystem->currentSelectedGameObject() : nullptr; }

REGISTER_COMPONENT(EventSystem) {
  t.Base<UIBehaviour>();
  t.Field("firstSelectedGameObject", &EventSystem::firstSelectedGameObject);
  t.Field("sendNavigationEvents", &EventSystem::sendNavigationEvents);
  t.Field("pixelDragThreshold", &EventSystem::pixelDragThreshold);
}

EventSystem* EventSystem::current() { return Systems().empty() ? nullptr : Systems().front(); }

void EventSystem::OnEnable() {
  if (std::find(Systems().begin(), Systems().end(), this) == Systems().end()) Systems().push_back(this);
}

void EventSystem::OnDisable() {
  std::erase(Systems(), this);
  // Pointers over objects leave them.
  for (auto& [id, p] : pointers_) HandleEnterExit(p, nullptr);
  pointers_.clear();
}

void EventSystem::Start() {
  if (firstSelectedGameObject && !selected_) SetSelectedGameObject(firstSelectedGameObject.Get());
}

void EventSystem::SetSelectedGameObject(Widget* w, BaseEventData* e) {
  if (selecting_) {
    Log::Warning("EventSystem: a selection was changed while another change was under way");
    return;
  }
  if (w == selected_.Get()) return;
  selecting_ = true;
  BaseEventData own(this);
  BaseEventData& ev = e ? *e : own;
  Execute<IDeselectHandler>(selected_.Get(), [&](IDeselectHandler& h) { h.OnDeselect(ev); });
  selected_.Reset(w);
  Execute<ISelectHandler>(w, [&](ISelectHandler& h) { h.OnSelect(ev); });
  selecting_ = false;
}

void EventSystem::RaycastAll(const Vector2& p, std::vector<RaycastResult>& out) const {
  out.clear();
  if (UISystem* ui = UISystem::Get()) ui->Raycast(p, out);
}

Widget* EventSystem::TopHit(const Vector2& p) const {
  std::vector<RaycastResult> hits;
  RaycastAll(p, hits);
  return hits.empty() ? nullptr : hits.front().gameObject;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  if (pointerId < 0) return Input::mousePresent() && TopHit(Input::mousePosition()) != nullptr;
  for (const Touch& t : Input::touches())
    if (t.fingerId == pointerId) return TopHit(t.position) != nullptr;
  return false;
}

const PointerEventData* EventSystem::pointer(int id) const {
  auto it = pointers_.find(id);
  return it == pointers_.end() ? nullptr : &it->second;
}

void EventSystem::HandleEnterExit(PointerEventData& p, Widget* newEnter) {
  // Leave everything when the pointer is over nothing.
  if (!newEnter || !p.pointerEnter) {
    auto hovered = p.hovered;
    for (auto it = hovered.rbegin(); it != hovered.rend(); ++it)
      Execute<IPointerExitHandler>(it->Get(), [&](IPointerExitHandler& h) { h.OnPointerExit(p); });
    p.hovered.clear();
    p.pointerEnter.Reset();
    if (!newEnter) return;
  }
  if (p.pointerEnter.Get() == newEnter) return;
  // The nearest object above both the old and the new one stays entered.
  Widget* common = nullptr;
  for (Transform* t = p.pointerEnter ? &p.pointerEnter->transform() : nullptr; t && !common; t = t->parent())
    if (IsAncestorOrSelf(t->widget(), newEnter)) common = t->widget();
  if (Widget* old = p.pointerEnter.Get()) {
    for (Transform* t = &old->transform(); t && t->widget() != common; t = t->parent()) {
      Widget* w = t->widget();
      Execute<IPointerExitHandler>(w, [&](IPointerExitHandler& h) { h.OnPointerExit(p); });
      std::erase_if(p.hovered, [w](const Ref<Widget>& r) { return r.Get() == w || !r; });
    }
  }
  p.pointerEnter.Reset(newEnter);
  std::vector<Widget*> chain;
  for (Transform* t = &newEnter->transform(); t && t->widget() != common; t = t->parent()) chain.push_back(t->widget());
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    Widget* w = *it;
    if (!w || w->IsDestroyed()) continue;
    Execute<IPointerEnterHandler>(w, [&](IPointerEnterHandler& h) { h.OnPointerEnter(p); });
    p.hovered.emplace_back(w);
  }
}

void EventSystem::DeselectIfSelectionChanged(Widget* over, BaseEventData& e) {
  Widget* handler = GetEventHandler<ISelectHandler>(over);
  if (handler != selected_.Get()) SetSelectedGameObject(nullptr, &e);
}

void EventSystem::ProcessPress(PointerEventData& p, Widget* over) {
  p.eligibleForClick = true;
  p.delta = Vector2(0);
  p.dragging = false;
  p.used = false;
  p.pressPosition = p.position;
  p.pointerCurrentRaycast.Reset(over);
  DeselectIfSelectionChanged(over, p);
  Widget* pressed = ExecuteHierarchy<IPointerDownHandler>(over, [&](IPointerDownHandler& h) { h.OnPointerDown(p); });
  if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(over);
  const float now = Time::unscaledTime();
  if (pressed && pressed == p.lastPress.Get() && now - p.clickTime < 0.3f)
    ++p.clickCount;
  else
    p.clickCount = 1;
  p.clickTime = now;
  p.pointerPress.Reset(pressed);
  p.rawPointerPress.Reset(over);
}

void EventSystem::ProcessRelease(PointerEventData& p, Widget* over) {
  Widget* pressed = p.pointerPress.Get();
  Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(p); });
  Widget* clickHandler = GetEventHandler<IPointerClickHandler>(over);
  if (pressed && pressed == clickHandler && p.eligibleForClick)
    Execute<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(p); });
  p.eligibleForClick = false;
  p.lastPress.Reset(pressed);
  p.pointerPress.Reset();
  p.rawPointerPress.Reset();
}

void EventSystem::Process() {
  // The mouse: hover follows it; the left button presses.
  if (Input::mousePresent()) {
    auto [it, fresh] = pointers_.try_emplace(-1, this);
    PointerEventData& p = it->second;
    p.pointerId = -1;
    p.button = PointerButton::Left;
    const Vector2 pos = Input::mousePosition();
    p.delta = fresh ? Vector2(0) : pos - p.position;
    p.position = pos;
    p.scrollDelta = Input::mouseScrollDelta();
    Widget* over = TopHit(pos);
    if (Input::GetMouseButtonDown(0)) ProcessPress(p, over);
    if (Input::GetMouseButtonUp(0)) ProcessRelease(p, over);
    HandleEnterExit(p, over);
  }
  // Fingers enter on touch down and leave when lifted.
  for (const Touch& t : Input::touches()) {
    if (t.fingerId <= 0) continue;  // touch 0 is the mouse, handled above
    auto [it, fresh] = pointers_.try_emplace(t.fingerId, this);
    PointerEventData& p = it->second;
    p.pointerId = t.fingerId;
    p.delta = t.deltaPosition;
    p.position = t.position;
    Widget* over = TopHit(t.position);
    if (t.phase == TouchPhase::Began) {
      HandleEnterExit(p, over);
      ProcessPress(p, over);
    } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      ProcessRelease(p, over);
      HandleEnterExit(p, nullptr);
      pointers_.erase(it);
    }
  }
  if (Widget* s = selected_.Get()) {
    BaseEventData e(this);
    Execute<IUpdateSelectedHandler>(s, [&](IUpdateSelectedHandler& h) { h.OnUpdateSelected(e); });
  }
}
