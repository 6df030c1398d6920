/*
 * Keeps a value and a size, both from 0 to 1, and shows them through the handle's anchors within
 * its parent rectangle. Drags, presses beside the handle and navigation moves end in SetValue,
 * which clamps and steps the value, moves the handle and then notifies; SetValueWithoutNotify does
 * the same silently, which ScrollRect needs because it also listens. UpdateVisuals compares with
 * the last shown pair and returns early when nothing changed, so -1, outside the valid range, is
 * used to force a redraw.
 */
#include "platform/ui/Scrollbar.h"

#include "platform/core/Widget.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

REGISTER_COMPONENT(Scrollbar) {
  t.Base<Selectable>();
  t.Field("handleRect", &Scrollbar::handleRect);
  t.Field("direction", &Scrollbar::direction);
  t.Field("value", &Scrollbar::value);
  t.Field("size", &Scrollbar::size);
  t.Field("numberOfSteps", &Scrollbar::numberOfSteps);
  t.Field("onValueChanged", &Scrollbar::onValueChanged);
  t.Operation("SetValue", &Scrollbar::SetValue);
}

int Scrollbar::axis() const {
  return direction == ScrollbarDirection::LeftToRight || direction == ScrollbarDirection::RightToLeft ? 0 : 1;
}

bool Scrollbar::reverseValue() const {
  return direction == ScrollbarDirection::RightToLeft || direction == ScrollbarDirection::TopToBottom;
}

float Scrollbar::Stepped(float v) const {
  v = std::clamp(v, 0.0f, 1.0f);
  // With 5 steps the stops lie 0.25 apart: 0.6 becomes 2.4, rounds to 2 and gives 0.5. The test
  // for more than 1 also prevents a division by zero.
  if (numberOfSteps > 1)
    v = std::round(v * static_cast<float>(numberOfSteps - 1)) / static_cast<float>(numberOfSteps - 1);
  return v;
}

void Scrollbar::Set(float v, bool notify) {
  const float old = value;
  value = Stepped(v);
  shownValue_ = -1;  // the handle moves now, not at the next refresh
  UpdateVisuals();
  // Compared after stepping, so movement within one step raises no event.
  if (notify && old != value) onValueChanged.Invoke(Value(value));
}

void Scrollbar::SetValue(float v) { Set(v, true); }

void Scrollbar::SetValueWithoutNotify(float v) { Set(v, false); }

void Scrollbar::SetSize(float s) {
  size = std::clamp(s, 0.0f, 1.0f);
  UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
  RectTransform* h = handleRect.Get();
  if (!h) return;
  const float v = std::clamp(value, 0.0f, 1.0f), s = std::clamp(size, 0.0f, 1.0f);
  if (v == shownValue_ && s == shownSize_) return;
  shownValue_ = v;
  shownSize_ = s;
  tracker_.Clear();
  tracker_.Add(this, h, DrivenAnchors);
  Vector2 lo(0, 0), hi(1, 1);
  // The handle travels only through the part it does not fill. A value of 0.25 with size 0.2 gives
  // 0.2, so the anchors are 0.2 to 0.4, or 0.6 to 0.8 when reversed.
  const float movement = v * (1 - s);
  const int a = axis();
  if (reverseValue()) {
    lo[a] = 1 - movement - s;
    hi[a] = 1 - movement;
  } else {
    lo[a] = movement;
    hi[a] = movement + s;
  }
  h->anchorMin = lo;
  h->SetAnchorMax(hi);
}

void Scrollbar::OnEnable() {
  Selectable::OnEnable();
  shownValue_ = shownSize_ = -1;
  value = Stepped(value);
  UpdateVisuals();
}

void Scrollbar::OnDisable() {
  tracker_.Clear();
  Selectable::OnDisable();
}

void Scrollbar::OnRectTransformDimensionsChange() { UpdateVisuals(); }

void Scrollbar::DetectChanges() {
  // Scene data, code and animations set `value` and `size` directly.
  value = Stepped(value);
  UpdateVisuals();
}

bool Scrollbar::MayDrag(const PointerEventData& e) const {
  return IsActive() && IsInteractable() && e.button == PointerButton::Left && handleRect;
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& e) {
  // The handle follows the pointer from the first movement.
  e.useDragThreshold = false;
}

void Scrollbar::OnBeginDrag(PointerEventData& e) {
  if (!MayDrag(e)) return;
  offset_ = Vector2(0);
  RectTransform* h = handleRect.Get();
  if (h->ContainsScreenPoint(e.pressPosition)) {
    const Rect r = h->rect();
    // Keeps the grabbed point of the handle under the pointer. A press outside the handle leaves
    // 0, which centres it on the pointer.
    offset_ = h->ScreenPointToLocal(e.pressPosition) - Vector2(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
  }
}

void Scrollbar::OnDrag(PointerEventData& e) {
  if (!MayDrag(e)) return;
  RectTransform* h = handleRect.Get();
  RectTransform* area = h->parentRect();
  if (!area) return;
  const Rect ar = area->rect();
  const Vector2 local = area->ScreenPointToLocal(e.position);
  // Where the handle's lower corner would be, from the area's lower corner.
  const Vector2 centre = local - offset_ - Vector2(ar.x, ar.y);
  const Vector2 handleSize = h->size();
  const Vector2 corner = centre - handleSize * 0.5f;
  const int a = axis();
  // On a 200 long track with size 0.2 the handle can travel 160, so a corner at 40 means a value
  // of 0.25.
  const float remaining = (a == 0 ? ar.width : ar.height) * (1 - size);
  // A handle that fills the track has nowhere to go.
  if (remaining <= 0) return;
  const float f = std::clamp(corner[a] / remaining, 0.0f, 1.0f);
  SetValue(reverseValue() ? 1 - f : f);
}

void Scrollbar::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!MayDrag(e)) return;
  RectTransform* h = handleRect.Get();
  if (h->ContainsScreenPoint(e.position)) return;
  // Beside the handle: one page toward the press.
  const Vector2 local = h->ScreenPointToLocal(e.position);
  const Rect r = h->rect();
  const int a = axis();
  const float toward = local[a] < (a == 0 ? r.x : r.y) ? -1.0f : 1.0f;
  // An empty size would make the press do nothing, so a tenth is used.
  const float page = size > 0 ? size : 0.1f;
  SetValue(value + (reverseValue() ? -toward : toward) * page);
}

void Scrollbar::OnMove(AxisEventData& e) {
  if (!IsActive() || !IsInteractable()) {
    Selectable::OnMove(e);
    return;
  }
  const float step = numberOfSteps > 1 ? 1.0f / static_cast<float>(numberOfSteps - 1) : 0.1f;
  const int a = axis();
  const bool alongAxis = (a == 0 && (e.moveDir == MoveDirection::Left || e.moveDir == MoveDirection::Right)) ||
                         (a == 1 && (e.moveDir == MoveDirection::Up || e.moveDir == MoveDirection::Down));
  if (!alongAxis) {
    Selectable::OnMove(e);
    return;
  }
  const bool increase = e.moveDir == MoveDirection::Right || e.moveDir == MoveDirection::Up;
  // A reversed bar lowers its value when moved right or up, so the handle follows the key's
  // direction.
  const float delta = (increase != reverseValue()) ? step : -step;
  // Read back after SetValue, because clamping or stepping may leave the value unchanged.
  const float before = value;
  SetValue(value + delta);
  // At the end of the bar the move navigates on.
  if (value == before) Selectable::OnMove(e);
}
