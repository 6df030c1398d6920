/*
 * Turns mouse, touch and key input into event calls on widgets. Process works in a fixed order:
 * the selected object's update event, the mouse, the fingers, then the navigation keys. A pointer
 * keeps its PointerEventData in pointers_ between calls, so a press, its drag and its release
 * share the same state; a finger's entry goes when it lifts. Enabled systems wait in one shared
 * list, and the front one is current().
 */
#include "platform/ui/EventSystem.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Widget.h"
#include "platform/input/Input.h"
#include "platform/ui/ExecuteEvents.h"
#include "platform/ui/UISystem.h"

#include <algorithm>

namespace {

// Holds the enabled systems, earliest enabled first. As a function-local static it is built on
// first use, so it does not depend on the order in which other statics are set up.
std::vector<EventSystem*>& Systems() {
  static std::vector<EventSystem*> s;
  return s;
}

constexpr const char* kLeftKeys[] = {"left", "dpad left", "stick left"};
constexpr const char* kRightKeys[] = {"right", "dpad right", "stick right"};
constexpr const char* kUpKeys[] = {"up", "dpad up", "stick up"};
constexpr const char* kDownKeys[] = {"down", "dpad down", "stick down"};
constexpr const char* kSubmitKeys[] = {"return", "keypad enter", "button a"};
constexpr const char* kCancelKeys[] = {"escape", "button b"};

template <size_t N>
bool AnyHeld(const char* const (&keys)[N]) {
  for (const char* k : keys)
    if (Input::GetKey(k)) return true;
  return false;
}

template <size_t N>
bool AnyDown(const char* const (&keys)[N]) {
  for (const char* k : keys)
    if (Input::GetKeyDown(k)) return true;
  return false;
}

// Needs a length of at least 0.6, compared squared to spare the root. An exact diagonal such as
// (1, 1) fails the strict x test and so becomes Up.
MoveDirection DirectionOf(const Vector2& v) {
  if (glm::dot(v, v) < 0.6f * 0.6f) return MoveDirection::None;
  if (std::fabs(v.x) > std::fabs(v.y)) return v.x > 0 ? MoveDirection::Right : MoveDirection::Left;
  return v.y > 0 ? MoveDirection::Up : MoveDirection::Down;
}

}  // namespace

Widget* BaseEventData::selectedObject() const {
  return eventSystem ? eventSystem->currentSelectedGameObject() : nullptr;
}

REGISTER_COMPONENT(EventSystem) {
  t.Base<UIBehaviour>();
  t.Field("firstSelectedGameObject", &EventSystem::firstSelectedGameObject);
  t.Field("sendNavigationEvents", &EventSystem::sendNavigationEvents);
  t.Field("pixelDragThreshold", &EventSystem::pixelDragThreshold);
  t.Field("inputActionsPerSecond", &EventSystem::inputActionsPerSecond);
  t.Field("repeatDelay", &EventSystem::repeatDelay);
  t.Operation("SetSendNavigationEvents", &EventSystem::SetSendNavigationEvents);
}

// When the front system is disabled, the next one in the list takes over.
EventSystem* EventSystem::current() { return Systems().empty() ? nullptr : Systems().front(); }

void EventSystem::OnEnable() {
  if (std::find(Systems().begin(), Systems().end(), this) == Systems().end()) Systems().push_back(this);
}

void EventSystem::OnDisable() {
  // Leaves the list before the handlers below run, so current() no longer returns this system to
  // them.
  std::erase(Systems(), this);
  // Drags end and pointers over objects leave them.
  // Lambdas take the pointer by a plain reference: clang 14 cannot capture structured bindings.
  for (auto& entry : pointers_) {
    PointerEventData& p = entry.second;
    if (p.dragging)
      ExecuteEvents::Execute<IEndDragHandler>(p.pointerDrag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(p); });
    HandleEnterExit(p, nullptr);
  }
  pointers_.clear();
}

void EventSystem::Start() {
  // A selection made before Start wins over the configured first object.
  if (firstSelectedGameObject && !selected_) SetSelectedGameObject(firstSelectedGameObject.Get());
}

void EventSystem::SetSelectedGameObject(Widget* w, BaseEventData* e) {
  // The flag stays set while the deselect and select handlers run, so a selection made from inside
  // them is refused instead of nesting.
  if (selecting_) {
    Log::Warning("EventSystem: a selection was changed while another change was under way");
    return;
  }
  if (w == selected_.Get()) return;
  selecting_ = true;
  BaseEventData own(this);
  BaseEventData& ev = e ? *e : own;
  // The old object is told while selected_ still refers to it, and the new one after selected_ has
  // changed. With an event of this system, selectedObject() therefore gives the object being told
  // in both calls.
  ExecuteEvents::Execute<IDeselectHandler>(selected_.Get(), [&](IDeselectHandler& h) { h.OnDeselect(ev); });
  selected_.Reset(w);
  ExecuteEvents::Execute<ISelectHandler>(w, [&](ISelectHandler& h) { h.OnSelect(ev); });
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
  // A negative id means the mouse. A finger counts only while it is in the current touch list.
  if (pointerId < 0) return Input::mousePresent() && TopHit(Input::mousePosition()) != nullptr;
  for (const Touch& t : Input::touches())
    if (t.fingerId == pointerId) return TopHit(t.position) != nullptr;
  return false;
}

// The result points into pointers_, so it must not be kept: a finger's entry is erased when the
// finger lifts.
const PointerEventData* EventSystem::pointer(int id) const {
  auto it = pointers_.find(id);
  return it == pointers_.end() ? nullptr : &it->second;
}

// Sends exits and enters only for the part of the tree that changed. If A holds B and D, and B
// holds C, moving from C to D exits C, then B, and enters D, while A stays entered.
void EventSystem::HandleEnterExit(PointerEventData& p, Widget* newEnter) {
  // Leave everything when the pointer is over nothing.
  if (!newEnter || !p.pointerEnter) {
    // Also runs when pointerEnter is empty but a new object is given: what is left in hovered is
    // exited, then the whole new chain is entered. The loop uses a copy, so a handler that alters
    // p.hovered cannot upset it.
    auto hovered = p.hovered;
    for (auto it = hovered.rbegin(); it != hovered.rend(); ++it)
      ExecuteEvents::Execute<IPointerExitHandler>(it->Get(), [&](IPointerExitHandler& h) { h.OnPointerExit(p); });
    p.hovered.clear();
    p.pointerEnter.Reset();
    if (!newEnter) return;
  }
  if (p.pointerEnter.Get() == newEnter) return;
  // The nearest object above both the old and the new one stays entered.
  Widget* common = nullptr;
  for (Transform* t = p.pointerEnter ? &p.pointerEnter->transform() : nullptr; t && !common; t = t->parent())
    if (ExecuteEvents::IsAncestorOrSelf(t->widget(), newEnter)) common = t->widget();
  if (Widget* old = p.pointerEnter.Get()) {
    for (Transform* t = &old->transform(); t && t->widget() != common; t = t->parent()) {
      Widget* w = t->widget();
      ExecuteEvents::Execute<IPointerExitHandler>(w, [&](IPointerExitHandler& h) { h.OnPointerExit(p); });
      // Empty references are dropped along with the object just left.
      std::erase_if(p.hovered, [w](const Ref<Widget>& r) { return r.Get() == w || !r; });
    }
  }
  // Set before the enter handlers run, so they already see the new object in pointerEnter.
  p.pointerEnter.Reset(newEnter);
  std::vector<Widget*> chain;
  // Gathered from the inside out and then walked backwards, so ancestors are entered before their
  // descendants.
  for (Transform* t = &newEnter->transform(); t && t->widget() != common; t = t->parent()) chain.push_back(t->widget());
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    Widget* w = *it;
    if (!w || w->IsDestroyed()) continue;
    ExecuteEvents::Execute<IPointerEnterHandler>(w, [&](IPointerEnterHandler& h) { h.OnPointerEnter(p); });
    p.hovered.emplace_back(w);
  }
}

void EventSystem::DeselectIfSelectionChanged(Widget* over, BaseEventData& e) {
  // The lookup climbs to the nearest select handler, so pressing a child of the selected object
  // keeps the selection. Otherwise the selection is only cleared here; selecting the pressed
  // object is left to its own handlers.
  Widget* handler = ExecuteEvents::GetEventHandler<ISelectHandler>(over);
  if (handler != selected_.Get()) SetSelectedGameObject(nullptr, &e);
}

void EventSystem::ProcessPress(PointerEventData& p, Widget* over) {
  p.eligibleForClick = true;
  // Process calls ProcessDrag for the mouse in the same step as the press; a zero delta makes it
  // return at once, so the press step cannot begin a drag.
  p.delta = Vector2(0);
  p.dragging = false;
  p.useDragThreshold = true;
  p.used = false;
  p.pressPosition = p.position;
  p.pointerCurrentRaycast.Reset(over);
  // Comes before the down handlers, so a selection made by one of them is not cleared again.
  DeselectIfSelectionChanged(over, p);
  Widget* pressed =
      ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(over, [&](IPointerDownHandler& h) { h.OnPointerDown(p); });
  // An object with a click handler but no down handler still counts as pressed, so ProcessRelease
  // can match it.
  if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
  const float now = Time::unscaledTime();
  // Mouse presses on the same object less than 0.3 seconds apart add up: presses at 1.0, 1.2 and
  // 1.4 count 1, 2 and 3, and one at 1.8 starts again at 1.
  if (pressed && pressed == p.lastPress.Get() && now - p.clickTime < 0.3f)
    ++p.clickCount;
  else
    p.clickCount = 1;
  p.clickTime = now;
  p.pointerPress.Reset(pressed);
  p.rawPointerPress.Reset(over);
  // The drag handler this press would move, told that a drag may follow.
  p.pointerDrag.Reset(ExecuteEvents::GetEventHandler<IDragHandler>(over));
  if (Widget* d = p.pointerDrag.Get())
    ExecuteEvents::Execute<IInitializePotentialDragHandler>(
        d, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(p); });
}

void EventSystem::ProcessRelease(PointerEventData& p, Widget* over) {
  Widget* pressed = p.pointerPress.Get();
  ExecuteEvents::Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(p); });
  // A click needs the nearest click handler at the release point to be the pressed object itself,
  // so pressing a button and letting go elsewhere sends up but no click.
  Widget* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
  if (pressed && pressed == clickHandler && p.eligibleForClick)
    ExecuteEvents::Execute<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(p); });
  p.eligibleForClick = false;
  // Remembered for the click count of the next press.
  p.lastPress.Reset(pressed);
  p.pointerPress.Reset();
  p.rawPointerPress.Reset();
  // The end event goes out after up and click, while dragging and pointerDrag are still set for
  // its handler.
  if (p.dragging)
    if (Widget* d = p.pointerDrag.Get())
      ExecuteEvents::Execute<IEndDragHandler>(d, [&](IEndDragHandler& h) { h.OnEndDrag(p); });
  p.dragging = false;
  p.pointerDrag.Reset();
}

void EventSystem::ProcessDrag(PointerEventData& p) {
  Widget* d = p.pointerDrag.Get();
  if (!d || !p.IsPointerMoving()) return;
  if (!p.dragging) {
    const Vector2 moved = p.position - p.pressPosition;
    const float threshold = static_cast<float>(std::max(0, pixelDragThreshold));
    // Distance is measured from the press point, so slow movement adds up. With a threshold of 10,
    // a move of (6, 7) gives 85 against 100 and waits, while (6, 8) gives 100 and begins the drag.
    if (p.useDragThreshold && glm::dot(moved, moved) < threshold * threshold) return;
    ExecuteEvents::Execute<IBeginDragHandler>(d, [&](IBeginDragHandler& h) { h.OnBeginDrag(p); });
    p.dragging = true;
  }
  // A drag takes the press over: the pressed object hears up and no click follows.
  if (p.pointerPress.Get() != d) {
    // An object that is both pressed and the drag handler does not get here: it keeps pointerPress
    // and hears up at the release.
    ExecuteEvents::Execute<IPointerUpHandler>(p.pointerPress.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(p); });
    p.eligibleForClick = false;
    p.pointerPress.Reset();
    p.rawPointerPress.Reset();
  }
  // Read again, because the handlers called above may have changed the drag target.
  if (Widget* still = p.pointerDrag.Get())
    ExecuteEvents::Execute<IDragHandler>(still, [&](IDragHandler& h) { h.OnDrag(p); });
}

void EventSystem::ProcessScroll(PointerEventData& p, Widget* over) {
  if (!p.IsScrolling()) return;
  Widget* h = ExecuteEvents::GetEventHandler<IScrollHandler>(over);
  ExecuteEvents::Execute<IScrollHandler>(h, [&](IScrollHandler& s) { s.OnScroll(p); });
}

// Returns whether the handler used the event. Process then holds navigation back, so a text field,
// for example, can keep the arrow keys to itself.
bool EventSystem::SendUpdateSelected() {
  Widget* s = selected_.Get();
  if (!s) return false;
  BaseEventData e(this);
  ExecuteEvents::Execute<IUpdateSelectedHandler>(s, [&](IUpdateSelectedHandler& h) { h.OnUpdateSelected(e); });
  return e.used;
}

// Sends a move at once on a new key press and repeats it while the key is held. With a repeatDelay
// of 0.5 and 10 actions per second, a key pressed at 0 moves at about 0, 0.5, 0.6 and 0.7 seconds.
bool EventSystem::SendMove() {
  Vector2 move(0);
  if (AnyHeld(kLeftKeys)) move.x -= 1;
  if (AnyHeld(kRightKeys)) move.x += 1;
  if (AnyHeld(kUpKeys)) move.y += 1;
  if (AnyHeld(kDownKeys)) move.y -= 1;
  // Opposite keys cancel out, so holding left and right counts as no input and ends the run of
  // repeats.
  if (move == Vector2(0)) {
    consecutiveMoves_ = 0;
    return false;
  }
  const bool pressedNow = AnyDown(kLeftKeys) || AnyDown(kRightKeys) || AnyDown(kUpKeys) || AnyDown(kDownKeys);
  const float now = Time::unscaledTime();
  // Directions less than 90 degrees apart belong to one run: (1, 0) then (1, 1) gives 1 and
  // continues it, while (1, 0) then (0, 1) gives 0 and starts a new one.
  const bool similar = glm::dot(move, lastMove_) > 0;
  if (!pressedNow) {
    // Held: the second move waits for the repeat delay, later ones for the repeat rate.
    const float rate = inputActionsPerSecond > 0 ? 1.0f / inputActionsPerSecond : 1e9f;
    // The value in rate is a wait in seconds, 0.1 for 10 actions per second. A setting of zero or
    // less makes it 1e9, which in effect stops the repeats after the second move.
    if (similar && consecutiveMoves_ == 1) {
      if (now < prevMoveTime_ + repeatDelay) return false;
    } else if (now < prevMoveTime_ + rate) {
      return false;
    }
  }
  AxisEventData e(this);
  e.moveVector = move;
  e.moveDir = DirectionOf(move);
  if (e.moveDir == MoveDirection::None) {
    consecutiveMoves_ = 0;
    return false;
  }
  Widget* sel = selected_.Get();
  if (sel && sel->activeInHierarchy()) {
    ExecuteEvents::Execute<IMoveHandler>(sel, [&](IMoveHandler& h) { h.OnMove(e); });
  } else if (Widget* first = firstSelectedGameObject.Get(); first && first->activeInHierarchy()) {
    // With no active object selected, the key press only brings the selection to the first object
    // and no move event is sent. Marking the event used also keeps submit and cancel out of this
    // step.
    SetSelectedGameObject(first, &e);
    e.Use();
  } else {
    return false;
  }
  // Updated only once a move has gone out, so steps that were held back do not push the next
  // repeat further away.
  if (!similar) consecutiveMoves_ = 0;
  ++consecutiveMoves_;
  prevMoveTime_ = now;
  lastMove_ = move;
  return e.used;
}

void EventSystem::SendSubmitAndCancel() {
  Widget* s = selected_.Get();
  if (!s) return;
  BaseEventData e(this);
  if (AnyDown(kSubmitKeys)) ExecuteEvents::Execute<ISubmitHandler>(s, [&](ISubmitHandler& h) { h.OnSubmit(e); });
  // The selection is read again for cancel, because the submit handler may have changed or cleared
  // it.
  if (AnyDown(kCancelKeys))
    if (Widget* still = selected_.Get())
      ExecuteEvents::Execute<ICancelHandler>(still, [&](ICancelHandler& h) { h.OnCancel(e); });
}

void EventSystem::Process() {
  // Runs before the pointers, so it reaches the object selected before this step's presses can
  // change the selection.
  const bool used = SendUpdateSelected();

  // The mouse: hover follows it; the left button presses and drags; the wheel scrolls.
  if (Input::mousePresent()) {
    auto [it, fresh] = pointers_.try_emplace(-1, this);
    PointerEventData& p = it->second;
    p.pointerId = -1;
    p.button = PointerButton::Left;
    const Vector2 pos = Input::mousePosition();
    // A new entry has no earlier mouse position, and a difference would show up as a false jump.
    p.delta = fresh ? Vector2(0) : pos - p.position;
    p.position = pos;
    p.scrollDelta = Input::mouseScrollDelta();
    Widget* over = TopHit(pos);
    // Press and release are tested separately, so a quick click that falls within one step still
    // sends down and then up.
    if (Input::GetMouseButtonDown(0)) ProcessPress(p, over);
    if (Input::GetMouseButtonUp(0)) ProcessRelease(p, over);
    HandleEnterExit(p, over);
    if (Input::GetMouseButton(0)) ProcessDrag(p);
    ProcessScroll(p, over);
  }
  // Fingers enter on touch down, drag while they move and leave when lifted.
  const std::vector<Touch> touches = Input::touches();
  for (const Touch& t : touches) {
    if (t.fingerId <= 0) continue;  // touch 0 is the mouse, handled above
    auto [it, fresh] = pointers_.try_emplace(t.fingerId, this);
    PointerEventData& p = it->second;
    p.pointerId = t.fingerId;
    p.delta = t.deltaPosition;
    p.position = t.position;
    Widget* over = TopHit(t.position);
    if (t.phase == TouchPhase::Began) {
      // Hover is updated first, so a touched object hears enter before down.
      HandleEnterExit(p, over);
      ProcessPress(p, over);
    } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      ProcessRelease(p, over);
      HandleEnterExit(p, nullptr);
      // Erased last, because p refers to this entry.
      pointers_.erase(it);
    } else {
      HandleEnterExit(p, over);
      ProcessDrag(p);
    }
  }

  if (sendNavigationEvents) {
    const bool moved = !used && SendMove();
    // Submit and cancel go out only if neither the update event nor a move was used in this step.
    if (!used && !moved) SendSubmitAndCancel();
  }
}
