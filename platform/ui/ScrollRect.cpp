/*
 * Turns drags, wheel turns, scrollbar values and spring or glide motion into one thing, the
 * content's anchored position, and judges the result by two boxes in the view's space, viewBounds
 * and contentBounds. Those boxes are cached and go stale when something moves, so the handlers
 * call UpdateBounds before they calculate, and SetContentAnchoredPosition refreshes them after a
 * move. Input moves the content at once; LateUpdate then adds spring or glide, compares with the
 * last saved state and, on a change, updates the bars and raises onValueChanged. Layout is a
 * separate path, SetLayoutHorizontal before SetLayoutVertical, and EnsureLayoutHasRebuilt forces
 * it before positions are used.
 */
#include "platform/ui/ScrollRect.h"

#include "platform/core/Time.h"
#include "platform/core/Widget.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>
#include <limits>

REGISTER_COMPONENT(ScrollRect) {
  t.Base<UIBehaviour>();
  t.Field("content", &ScrollRect::content);
  t.Field("horizontal", &ScrollRect::horizontal);
  t.Field("vertical", &ScrollRect::vertical);
  t.Field("movementType", &ScrollRect::movementType);
  t.Field("elasticity", &ScrollRect::elasticity);
  t.Field("inertia", &ScrollRect::inertia);
  t.Field("decelerationRate", &ScrollRect::decelerationRate);
  t.Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
  t.Field("viewport", &ScrollRect::viewport);
  t.Field("horizontalScrollbar", &ScrollRect::horizontalScrollbar);
  t.Field("verticalScrollbar", &ScrollRect::verticalScrollbar);
  t.Field("horizontalScrollbarVisibility", &ScrollRect::horizontalScrollbarVisibility);
  t.Field("verticalScrollbarVisibility", &ScrollRect::verticalScrollbarVisibility);
  t.Field("horizontalScrollbarSpacing", &ScrollRect::horizontalScrollbarSpacing);
  t.Field("verticalScrollbarSpacing", &ScrollRect::verticalScrollbarSpacing);
  t.Field("onValueChanged", &ScrollRect::onValueChanged);
  t.Operation("StopMovement", &ScrollRect::StopMovement);
  t.Operation("SetHorizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition);
  t.Operation("SetVerticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition);
}

namespace {

/// Critically damped spring toward `target` (the classic game-programming smooth damp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // Keeps the division below defined for an elasticity of 0, which then acts as a spring that
  // arrives within about one frame.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  float out = target + (change + temp) * exp;
  // True when the step reached or crossed the target from either side; the value then lands
  // exactly on it and the velocity becomes 0, so the spring does not swing past.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}

}  // namespace

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.Get()) return v;
  return rectTransform();
}

void ScrollRect::SetDirty() {
  if (RectTransform* rt = rectTransform(); rt && IsActive()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

// Subscribes to the bars currently set. It drops the old subscriptions first, so calling it again
// never leaves a bar with two listeners from here.
void ScrollRect::ListenToScrollbars() {
  StopListening();
  if (Scrollbar* h = horizontalScrollbar.Get()) {
    // Remembered apart from the public field, so that StopListening removes the listener from the
    // bar that has it even after the field was pointed at another bar.
    listenedH_ = h;
    hListener_ = h->onValueChanged.AddListener([this](const Value& v) {
      float f = 0;
      // A value that does not convert to float is ignored and the content stays where it is.
      if (ValueCast::To(v, f)) SetNormalizedPosition(f, 0);
    });
  }
  if (Scrollbar* s = verticalScrollbar.Get()) {
    listenedV_ = s;
    vListener_ = s->onValueChanged.AddListener([this](const Value& v) {
      float f = 0;
      if (ValueCast::To(v, f)) SetNormalizedPosition(f, 1);
    });
  }
  // The bars show the position at the next frame.
  prevValid_ = false;
}

void ScrollRect::StopListening() {
  if (Scrollbar* h = listenedH_.Get()) h->onValueChanged.RemoveListener(hListener_);
  if (Scrollbar* s = listenedV_.Get()) s->onValueChanged.RemoveListener(vListener_);
  listenedH_.Reset();
  listenedV_.Reset();
}

void ScrollRect::OnEnable() {
  // Forces a fresh layout pass before the first position is used, as sizes may have changed while
  // disabled.
  hasRebuiltLayout_ = false;
  ListenToScrollbars();
  SetDirty();
}

void ScrollRect::OnDisable() {
  StopListening();
  dragging_ = scrolling_ = false;
  hasRebuiltLayout_ = false;
  m_Tracker.Clear();
  velocity_ = Vector2(0);
  // Marks the rectangle directly because SetDirty does nothing while the component counts as
  // inactive.
  if (RectTransform* rt = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

void ScrollRect::DetectChanges() {
  // Scrollbars set from code or data after the scroll rect was enabled.
  if (horizontalScrollbar.Get() != listenedH_.Get() || verticalScrollbar.Get() != listenedV_.Get()) {
    ListenToScrollbars();
    SetDirty();
  }
}

void ScrollRect::EnsureLayoutHasRebuilt() {
  // During a rebuild the call is skipped, since forcing the canvases from inside their own layout
  // pass would re-enter it. Callers then work with the bounds as they are.
  if (!hasRebuiltLayout_ && !LayoutRebuilder::isRebuilding()) Canvas::ForceUpdateCanvases();
}

// ---------------------------------------------------------------------------------------
// Bounds

ScrollRect::Bounds2 ScrollRect::GetBounds() const {
  // Without content or view the result is an empty box at the origin, so sizes compare as "nothing
  // to scroll".
  RectTransform* c = content.Get();
  RectTransform* v = viewRect();
  if (!c || !v) return {};
  Vector3 corners[4];
  c->GetWorldCorners(corners);
  const Matrix4 toView = v->transform()->worldToLocalMatrix();
  // Starts inverted so that the first corner sets both ends. All four corners are needed: content
  // rotated or scaled against the view still gets an upright box that encloses it.
  Vector2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const Vector3& w : corners) {
    const Vector2 p(toView * Vector4(w, 1));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {(lo + hi) * 0.5f, hi - lo};
}

// Refreshes both boxes from the current rectangles. It is more than a measurement: with Clamped
// movement it can also move the content, so callers read the anchored position after this call,
// not before.
void ScrollRect::UpdateBounds() {
  RectTransform* v = viewRect();
  if (!v) return;
  // Fields written since the UI system's pass (a resized view, moved content) count now.
  if (RectTransform* c = content.Get()) c->ApplyFromRoot();
  v->ApplyFromRoot();
  const Rect vr = v->rect();
  viewBounds = {Vector2(vr.x + vr.width * 0.5f, vr.y + vr.height * 0.5f), Vector2(vr.width, vr.height)};
  contentBounds = GetBounds();
  RectTransform* c = content.Get();
  if (!c) return;
  // Content smaller than the view counts as view-sized, grown away from its pivot.
  auto adjust = [&](Vector2& size, Vector2& centre) {
    const Vector2 excess = viewBounds.size - size;
    for (int a = 0; a < 2; ++a)
      if (excess[a] > 0) {
        // A view 200 high with content 120 high leaves an excess of 80. With the pivot at the top
        // (1) the centre moves down by 40, so the top edge stays and the box grows downward; with
        // a pivot of 0.5 it grows evenly both ways.
        centre[a] -= excess[a] * (c->pivot[a] - 0.5f);
        size[a] = viewBounds.size[a];
      }
  };
  Vector2 size = contentBounds.size, centre = contentBounds.center;
  adjust(size, centre);
  contentBounds = {centre, size};
  if (movementType != MovementType::Clamped) return;
  // Content that shrank is pulled back inside the ends at once.
  Vector2 delta(0);
  for (int a = 0; a < 2; ++a) {
    // A gap at the upper or right end is tested first. With a view of 0..100 and content at
    // -150..50, the gap is 50 while the lower edge has 150 to spare; the smaller of the two, 50,
    // closes the gap without opening one at the other end. The second branch mirrors this.
    if (viewBounds.max()[a] > contentBounds.max()[a])
      delta[a] = std::min(viewBounds.min()[a] - contentBounds.min()[a], viewBounds.max()[a] - contentBounds.max()[a]);
    else if (viewBounds.min()[a] < contentBounds.min()[a])
      delta[a] = std::max(viewBounds.min()[a] - contentBounds.min()[a], viewBounds.max()[a] - contentBounds.max()[a]);
  }
  if (glm::dot(delta, delta) > std::numeric_limits<float>::epsilon()) {
    Vector2 p = c->anchoredPosition + delta;
    // An axis that does not scroll keeps its position, even if the content leaves a gap there.
    if (!horizontal) p.x = c->anchoredPosition.x;
    if (!vertical) p.y = c->anchoredPosition.y;
    if (p != c->anchoredPosition) {
      c->SetAnchoredPosition(p);
      // The move made the box stale, and a fresh measurement is the raw size again, so the growth
      // to view size has to be repeated.
      contentBounds = GetBounds();
      size = contentBounds.size;
      centre = contentBounds.center;
      adjust(size, centre);
      contentBounds = {centre, size};
    }
  }
}

Vector2 ScrollRect::CalculateOffset(const Vector2& delta) const {
  Vector2 offset(0);
  if (movementType == MovementType::Unrestricted) return offset;
  Vector2 lo = contentBounds.min() + delta, hi = contentBounds.max() + delta;
  if (horizontal) {
    const float maxOffset = viewBounds.max().x - hi.x, minOffset = viewBounds.min().x - lo.x;
    // If both edges are off, the left edge wins here and the top edge wins below, so the start of
    // the content is what lines up.
    if (minOffset < -0.001f)
      offset.x = minOffset;
    else if (maxOffset > 0.001f)
      offset.x = maxOffset;
  }
  if (vertical) {
    const float maxOffset = viewBounds.max().y - hi.y, minOffset = viewBounds.min().y - lo.y;
    if (maxOffset > 0.001f)
      offset.y = maxOffset;
    else if (minOffset < -0.001f)
      offset.y = minOffset;
  }
  return offset;
}

// Turns the distance past an end into the distance shown, with the same sign. It grows ever more
// slowly and stays below viewSize: in a view of 200, 50 past the end shows as about 24.
float ScrollRect::RubberDelta(float over, float viewSize) {
  if (viewSize <= 0) return over;
  return (1 - (1 / ((std::fabs(over) * 0.55f / viewSize) + 1))) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// The 0.01 margin keeps a bar from appearing through rounding when the content is just as large as
// the view.
bool ScrollRect::hScrollingNeeded() const { return contentBounds.size.x > viewBounds.size.x + 0.01f; }

bool ScrollRect::vScrollingNeeded() const { return contentBounds.size.y > viewBounds.size.y + 0.01f; }

// Common route for drags, the wheel and LateUpdate. An unchanged position skips the bounds update;
// being virtual, it lets a derived class adjust those moves.
void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  RectTransform* c = content.Get();
  if (!c) return;
  if (!horizontal) position.x = c->anchoredPosition.x;
  if (!vertical) position.y = c->anchoredPosition.y;
  if (position != c->anchoredPosition) {
    c->SetAnchoredPosition(position);
    UpdateBounds();
  }
}

// ---------------------------------------------------------------------------------------
// Normalized positions

float ScrollRect::horizontalNormalizedPosition() {
  UpdateBounds();
  // Content that fits has no hidden length to divide by, so the answer is one of the two ends.
  if (contentBounds.size.x <= viewBounds.size.x + 1e-4f)
    return viewBounds.min().x > contentBounds.min().x ? 1.0f : 0.0f;
  // With a view of 100, content of 300 and 50 units hidden on the left, this gives 50 / 200 =
  // 0.25.
  return (viewBounds.min().x - contentBounds.min().x) / (contentBounds.size.x - viewBounds.size.x);
}

float ScrollRect::verticalNormalizedPosition() {
  UpdateBounds();
  if (contentBounds.size.y <= viewBounds.size.y + 1e-4f)
    return viewBounds.min().y > contentBounds.min().y ? 1.0f : 0.0f;
  return (viewBounds.min().y - contentBounds.min().y) / (contentBounds.size.y - viewBounds.size.y);
}

Vector2 ScrollRect::normalizedPosition() { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }

void ScrollRect::SetNormalizedPosition(const Vector2& v) {
  SetNormalizedPosition(v.x, 0);
  SetNormalizedPosition(v.y, 1);
}

// Inverse of the normalized position getters, for axis 0 (x) or 1 (y). The value is not clamped,
// and the content is moved directly rather than through SetContentAnchoredPosition, so the
// horizontal and vertical switches do not block it.
void ScrollRect::SetNormalizedPosition(float value, int axis) {
  EnsureLayoutHasRebuilt();
  UpdateBounds();
  RectTransform* c = content.Get();
  if (!c) return;
  // With a view of 100 and content of 300, 200 is hidden; a value of 0.25 puts the content's lower
  // edge 50 below the view's.
  const float hidden = contentBounds.size[axis] - viewBounds.size[axis];
  // Where the content's lower / left edge goes, in the view's space.
  const float contentMin = viewBounds.min()[axis] - value * hidden;
  const float target = c->anchoredPosition[axis] + contentMin - contentBounds.min()[axis];
  Vector2 p = c->anchoredPosition;
  // Differences up to 0.01 are left alone, which also keeps the velocity; a real jump stops the
  // glide on this axis so that it does not carry on from the new place.
  if (std::fabs(p[axis] - target) > 0.01f) {
    p[axis] = target;
    c->SetAnchoredPosition(p);
    velocity_[axis] = 0;
    UpdateBounds();
  }
}

// ---------------------------------------------------------------------------------------
// Dragging and the wheel

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  // A press catches gliding content before any drag begins. Content past an elastic end still
  // springs back, because LateUpdate also acts on the offset alone.
  velocity_ = Vector2(0);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsActive()) return;
  UpdateBounds();
  RectTransform* v = viewRect();
  if (!v || !content) return;
  // Both starting points are stored together; OnDrag measures from this pair, so they must belong
  // to the same moment.
  pointerStartLocalCursor = v->ScreenPointToLocal(e.position);
  contentStartPosition = content->anchoredPosition;
  dragging_ = true;
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  dragging_ = false;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || e.button != PointerButton::Left || !IsActive()) return;
  RectTransform* v = viewRect();
  RectTransform* c = content.Get();
  if (!v || !c) return;
  const Vector2 local = v->ScreenPointToLocal(e.position);
  UpdateBounds();
  // Measured from the start of the drag, not from the last event, so resistance is applied to the
  // whole distance and does not add up event by event.
  Vector2 position = contentStartPosition + (local - pointerStartLocalCursor);
  // Past an end the content follows ever less.
  const Vector2 offset = CalculateOffset(position - c->anchoredPosition);
  // Puts the content exactly at the end. For Elastic, part of the distance is then given back: 50
  // past the end of a 200 view ends up about 24 past it.
  position += offset;
  if (movementType == MovementType::Elastic) {
    if (offset.x != 0) position.x -= RubberDelta(offset.x, viewBounds.size.x);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, viewBounds.size.y);
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!IsActive()) return;
  EnsureLayoutHasRebuilt();
  UpdateBounds();
  RectTransform* c = content.Get();
  if (!c) return;
  Vector2 delta = e.scrollDelta;
  // The wheel turned away from the user shows what lies above: the content moves down.
  delta.y *= -1;
  if (vertical && !horizontal) {
    // With one scrolling axis the stronger of the two wheel directions drives it, so a plain
    // vertical wheel also scrolls a horizontal list.
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  // Makes the elastic spring three times slower in the next LateUpdate, which clears the flag
  // again.
  scrolling_ = true;
  Vector2 position = c->anchoredPosition + delta * scrollSensitivity;
  // Only Clamped stops here; Elastic may overshoot and is brought back by LateUpdate.
  if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition);
  SetContentAnchoredPosition(position);
  UpdateBounds();
}

// ---------------------------------------------------------------------------------------
// Every frame

void ScrollRect::LateUpdate() {
  RectTransform* c = content.Get();
  if (!c) return;
  EnsureLayoutHasRebuilt();
  UpdateBounds();
  const float dt = Time::unscaledDeltaTime();
  Vector2 offset = CalculateOffset(Vector2(0));
  // Without elapsed time nothing moves, and the velocity calculation below would divide by zero.
  // Changes made by input are still reported further down.
  if (dt > 0) {
    // While dragging, the pointer alone places the content; spring and glide take over on release.
    if (!dragging_ && (offset != Vector2(0) || velocity_ != Vector2(0))) {
      Vector2 position = c->anchoredPosition;
      for (int a = 0; a < 2; ++a) {
        if (movementType == MovementType::Elastic && offset[a] != 0) {
          // Past an end: spring back.
          float speed = velocity_[a];
          const float smooth = scrolling_ ? elasticity * 3 : elasticity;
          // The spring's target is the nearest allowed position, recalculated each frame, so it
          // follows content or a view that changes size on the way.
          position[a] = SmoothDamp(c->anchoredPosition[a], c->anchoredPosition[a] + offset[a], speed, smooth, dt);
          if (std::fabs(speed) < 1) speed = 0;
          velocity_[a] = speed;
        } else if (inertia) {
          // The power makes the decay independent of frame rate: at 0.135 a velocity of 100 falls
          // to about 37 after half a second, however many frames that took.
          velocity_[a] *= std::pow(decelerationRate, dt);
          if (std::fabs(velocity_[a]) < 1) velocity_[a] = 0;
          position[a] += velocity_[a] * dt;
        } else {
          velocity_[a] = 0;
        }
      }
      if (movementType == MovementType::Clamped) {
        // Checked against the new position, so a glide ends exactly at the end within the same
        // frame.
        offset = CalculateOffset(position - c->anchoredPosition);
        position += offset;
      }
      SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia) {
      const Vector2 v = (c->anchoredPosition - prevPosition_) / dt;
      // Blends the measured speed in to smooth uneven pointer events: a frame of 0.02 s takes over
      // 20 % of it, one of 0.1 s or more takes it all. The result is the glide's starting speed on
      // release.
      velocity_ = velocity_ + (v - velocity_) * std::min(dt * 10, 1.0f);
    }
  }
  // The boxes are compared as well as the position, since a resized view or content changes the
  // normalized position and the handle size without moving the anchor.
  if (!prevValid_ || !(viewBounds == prevViewBounds_) || !(contentBounds == prevContentBounds_) ||
      c->anchoredPosition != prevPosition_) {
    // Before the event, so that listeners find the bars already showing the new state.
    UpdateScrollbars(offset);
    onValueChanged.Invoke();
    UpdatePrevData();
  }
  UpdateScrollbarVisibility();
  scrolling_ = false;
}

void ScrollRect::UpdatePrevData() {
  prevPosition_ = content ? content->anchoredPosition : Vector2(0);
  prevViewBounds_ = viewBounds;
  prevContentBounds_ = contentBounds;
  prevValid_ = true;
}

void ScrollRect::UpdateScrollbars(const Vector2& offset) {
  if (Scrollbar* h = horizontalScrollbar.Get()) {
    // The handle shrinks while the content is past an end: with a view of 100, content of 400 and
    // an offset of 40 it is 0.15 long instead of 0.25. Empty content gives a full-length handle.
    h->SetSize(contentBounds.size.x > 0
                   ? std::clamp((viewBounds.size.x - std::fabs(offset.x)) / contentBounds.size.x, 0.0f, 1.0f)
                   : 1);
    // Set silently, because a notification would come back through the listener into
    // SetNormalizedPosition. The bar clamps to 0..1, so that would cancel an elastic overshoot and
    // its velocity.
    h->SetValueWithoutNotify(horizontalNormalizedPosition());
  }
  if (Scrollbar* v = verticalScrollbar.Get()) {
    v->SetSize(contentBounds.size.y > 0
                   ? std::clamp((viewBounds.size.y - std::fabs(offset.y)) / contentBounds.size.y, 0.0f, 1.0f)
                   : 1);
    v->SetValueWithoutNotify(verticalNormalizedPosition());
  }
}

void ScrollRect::UpdateScrollbarVisibility() {
  auto one = [](bool needed, bool axisEnabled, ScrollbarVisibility vis, Scrollbar* bar) {
    if (!bar) return;
    Widget* w = bar->widget();
    if (vis == ScrollbarVisibility::Permanent) {
      if (!w->activeSelf()) w->SetActive(true);
    } else {
      const bool show = needed && axisEnabled;
      // Switches the widget only on a real change, as this runs every frame.
      if (w->activeSelf() != show) w->SetActive(show);
    }
  };
  one(vScrollingNeeded(), vertical, verticalScrollbarVisibility, verticalScrollbar.Get());
  one(hScrollingNeeded(), horizontal, horizontalScrollbarVisibility, horizontalScrollbar.Get());
}

// ---------------------------------------------------------------------------------------
// Layout: the viewport gives way to the scrollbars that show

void ScrollRect::UpdateCachedData() {
  Transform* self = transform();
  RectTransform* hRect = horizontalScrollbar ? horizontalScrollbar->rectTransform() : nullptr;
  RectTransform* vRect = verticalScrollbar ? verticalScrollbar->rectTransform() : nullptr;
  RectTransform* view = viewRect();
  // False when no separate viewport is set, because viewRect is then the scroll rect itself; this
  // keeps it from driving its own rectangle.
  const bool viewIsChild = view && view->transform()->parent() == self;
  // A missing bar counts as fitting, so one bar alone can still expand the viewport.
  const bool hChild = !hRect || hRect->transform()->parent() == self;
  const bool vChild = !vRect || vRect->transform()->parent() == self;
  const bool all = viewIsChild && hChild && vChild;
  hSliderExpand_ = all && hRect && horizontalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport;
  vSliderExpand_ = all && vRect && verticalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport;
  hSliderHeight_ = hRect ? hRect->size().y : 0;
  vSliderWidth_ = vRect ? vRect->size().x : 0;
}

// Finds which bars are needed by trying the view at full size and then narrowing it. The order
// matters because each bar takes room that can make the other necessary.
void ScrollRect::SetLayoutHorizontal() {
  m_Tracker.Clear();
  UpdateCachedData();
  RectTransform* view = viewRect();
  if (!view) return;
  auto measure = [&] {
    const Rect vr = view->rect();
    viewBounds = {Vector2(vr.x + vr.width * 0.5f, vr.y + vr.height * 0.5f), Vector2(vr.width, vr.height)};
    contentBounds = GetBounds();
  };
  if (hSliderExpand_ || vSliderExpand_) {
    m_Tracker.Add(this, view, DrivenAnchors | DrivenSizeDelta | DrivenAnchoredPosition);
    // Full size first, to see whether the content fits without bars.
    view->anchorMin = {0, 0};
    view->anchorMax = {1, 1};
    view->sizeDelta = {0, 0};
    view->SetAnchoredPosition({0, 0});
    if (content) LayoutRebuilder::ForceRebuildLayoutImmediate(content.Get());
    measure();
  }
  if (vSliderExpand_ && vScrollingNeeded()) {
    view->SetSizeDelta({-(vSliderWidth_ + verticalScrollbarSpacing), view->sizeDelta.y});
    // A narrower view can change the content's own size, for example where its height depends on
    // its width, so it is laid out again before the horizontal test.
    if (content) LayoutRebuilder::ForceRebuildLayoutImmediate(content.Get());
    measure();
  }
  if (hSliderExpand_ && hScrollingNeeded()) {
    view->SetSizeDelta({view->sizeDelta.x, -(hSliderHeight_ + horizontalScrollbarSpacing)});
    measure();
  }
  // The horizontal bar may have taken the height that let the content fit. In a 200 x 200 view
  // with bars of 20, content of 300 x 190 first needs only the horizontal bar; the view is then
  // 180 high, so the vertical one is needed too.
  if (vSliderExpand_ && vScrollingNeeded() && view->sizeDelta.x == 0 && view->sizeDelta.y < 0)
    view->SetSizeDelta({-(vSliderWidth_ + verticalScrollbarSpacing), view->sizeDelta.y});
}

// Stretches each bar along its side and shortens it by the other bar's thickness and spacing while
// that one is needed, so the two do not overlap in the corner.
void ScrollRect::UpdateScrollbarLayout() {
  if (vSliderExpand_ && horizontalScrollbar) {
    RectTransform* r = horizontalScrollbar->rectTransform();
    m_Tracker.Add(this, r, DrivenAnchorMinX | DrivenAnchorMaxX | DrivenSizeDeltaX | DrivenAnchoredPositionX);
    r->anchorMin.x = 0;
    r->anchorMax.x = 1;
    r->anchoredPosition.x = 0;
    r->SetSizeDelta({vScrollingNeeded() ? -(vSliderWidth_ + verticalScrollbarSpacing) : 0, r->sizeDelta.y});
  }
  if (hSliderExpand_ && verticalScrollbar) {
    RectTransform* r = verticalScrollbar->rectTransform();
    m_Tracker.Add(this, r, DrivenAnchorMinY | DrivenAnchorMaxY | DrivenSizeDeltaY | DrivenAnchoredPositionY);
    r->anchorMin.y = 0;
    r->anchorMax.y = 1;
    r->anchoredPosition.y = 0;
    r->SetSizeDelta({r->sizeDelta.x, hScrollingNeeded() ? -(hSliderHeight_ + horizontalScrollbarSpacing) : 0});
  }
}

void ScrollRect::SetLayoutVertical() {
  // Uses the boxes left by SetLayoutHorizontal to see which bars are needed, so it relies on that
  // having run first.
  UpdateScrollbarLayout();
  if (RectTransform* view = viewRect()) {
    const Rect vr = view->rect();
    viewBounds = {Vector2(vr.x + vr.width * 0.5f, vr.y + vr.height * 0.5f), Vector2(vr.width, vr.height)};
  }
  contentBounds = GetBounds();
  // Set only here, at the end of the second pass, when both axes have been laid out.
  hasRebuiltLayout_ = true;
}
