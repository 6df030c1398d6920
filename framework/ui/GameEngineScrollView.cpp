/*
 * Steers a scroll rect's content by setting a target position and easing toward it frame by frame.
 * Requests to show, centre or scroll to something only compute `lerpTarget` and start the glide;
 * Update then moves the content. Update also turns a finished drag into a snap and a changed
 * selection into a scroll. Drags, selections and explicit scrolls share the same glide state, so
 * each cancels or replaces what was running. The position arithmetic relies on content centred
 * along the scroll axis.
 */
#include "framework/ui/GameEngineScrollView.h"

#include "framework/ui/ScrollViewInput.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Widget.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

REGISTER_COMPONENT(GameEngineScrollView) {
  t.Base<GameEngineNavigatableContent>();
  t.Field("snapToCenter", &GameEngineScrollView::snapToCenter);
  t.Field("scrollSpeedOnFocusSelect", &GameEngineScrollView::scrollSpeedOnFocusSelect);
  t.Field("scrollSpeedOnSnap", &GameEngineScrollView::scrollSpeedOnSnap);
  t.Field("scrollSpeed", &GameEngineScrollView::scrollSpeed);
  t.Field("scrollRect", &GameEngineScrollView::scrollRect);
  t.Field("rectTransformViewport", &GameEngineScrollView::rectTransformViewport);
  t.Field("rectTransformScrollRect", &GameEngineScrollView::rectTransformScrollRect);
  t.Field("contentRectTransform", &GameEngineScrollView::contentRectTransform);
  t.Field("selectedRectTransform", &GameEngineScrollView::selectedRectTransform);
  t.Field("selectedDifference", &GameEngineScrollView::selectedDifference);
  t.Field("contentDifference", &GameEngineScrollView::contentDifference);
  t.Field("selectedPosition", &GameEngineScrollView::selectedPosition);
  t.Field("currentScrollRectPosition", &GameEngineScrollView::currentScrollRectPosition);
  t.Field("above", &GameEngineScrollView::above);
  t.Field("below", &GameEngineScrollView::below);
  t.Field("positionSelected", &GameEngineScrollView::positionSelected);
  t.Field("positionRect", &GameEngineScrollView::positionRect);
  t.Field("scrollDone", &GameEngineScrollView::scrollDone);
  t.Field("drag", &GameEngineScrollView::drag);
  t.Field("dragEnd", &GameEngineScrollView::dragEnd);
  t.Field("lerp", &GameEngineScrollView::lerp);
  t.Field("lerpTarget", &GameEngineScrollView::lerpTarget);
  t.Field("reachedMin", &GameEngineScrollView::reachedMin);
  t.Field("reachedMax", &GameEngineScrollView::reachedMax);
  t.Field("lastFocusedWidget", &GameEngineScrollView::lastFocusedWidget);
  t.Field("useUnscaledDeltaTime", &GameEngineScrollView::useUnscaledDeltaTime);
  t.Operation("Reset", &GameEngineScrollView::Reset);
  t.Operation("SetVerticalNormalizedPosition", &GameEngineScrollView::SetVerticalNormalizedPosition);
  t.Operation("EnsureVisible", &GameEngineScrollView::EnsureVisible);
  t.Operation("SnapToCenterNode", &GameEngineScrollView::SnapToCenterNode);
  // Scroll(where, animated): "Beginning" / "End" or 0 / 1, animated unless false is given.
  t.Operation("Scroll",
              std::function<void(GameEngineScrollView&, const Args&)>([](GameEngineScrollView& v, const Args& args) {
                int where = 0;
                std::string name;
                // A name other than "End" means the beginning, as does a number other than 1.
                if (!args.empty() && ValueCast::To(args[0], name))
                  where = name == "End" ? 1 : 0;
                else if (!args.empty())
                  ValueCast::To(args[0], where);
                bool animated = true;
                if (args.size() > 1) ValueCast::To(args[1], animated);
                v.Scroll(where == 1 ? ScrollTo::End : ScrollTo::Beginning, animated);
              }));
}

namespace {

/// The glide after a drag waits until the scroll rect has slowed below this (canvas units
/// per second).
constexpr float kSnapSpeed = 20;
/// A glide closer than this to its target (canvas units) has arrived.
constexpr float kGlideArrived = 0.01f;

}  // namespace

// ---------------------------------------------------------------------------------------
// Set-up

void GameEngineScrollView::Awake() {
  if (!scrollRect) scrollRect = GetComponent<ScrollRect>();
  if (ScrollRect* sr = scrollRect.Get()) {
    rectTransformScrollRect = sr->rectTransform();
    rectTransformViewport = sr->viewRect();
    contentRectTransform = sr->content;
  } else {
    Log::Error("GameEngineScrollView: no ScrollRect on {}", widget()->Path());
  }
  scrollDone = false;
  // `content` is the inherited container field, so it is filled before the node list is rebuilt.
  content = contentRectTransform;
  if (!content) Log::Error("GameEngineScrollView: content of {} not set", widget()->Path());
  RebuildFocusableNodesList();
  WarnIfContentNotCentred();
}

// Lets FollowSelection look at the current selection again without waiting for a new one.
// `lastFocusedWidget` is kept, so a child already scrolled to is not scrolled to again.
void GameEngineScrollView::OnEnable() { scrollDone = false; }

void GameEngineScrollView::WarnIfContentNotCentred() const {
  const RectTransform* c = contentRectTransform.Get();
  if (!c || !scrollRect) return;
  const int a = axis();
  // Every position formula here measures from the content's middle, so another anchor or pivot
  // would shift all targets. 0.5 is exact in binary floating point, which makes the direct
  // comparison sound.
  if (c->anchorMin[a] != 0.5f || c->anchorMax[a] != 0.5f || c->pivot[a] != 0.5f)
    Log::Warning(
        "GameEngineScrollView: the content of {} is not anchored and pivoted in the middle along its "
        "scroll axis; scrolling positions assume it is",
        widget()->Path());
}

// Forgetting `lastFocusedWidget` lets the same selected child be scrolled to again. `lerpTarget`
// and `scrollSpeed` keep their values.
void GameEngineScrollView::Reset() {
  reachedMin = reachedMax = false;
  lastFocusedWidget.Reset();
  scrollDone = false;
  drag = dragEnd = false;
  lerp = false;
}

// ---------------------------------------------------------------------------------------
// Sizes along the scroll axis

bool GameEngineScrollView::verticalAxis() const {
  // A scroll rect that scrolls both ways counts as vertical; a missing one counts as horizontal.
  const ScrollRect* sr = scrollRect.Get();
  return sr && sr->vertical;
}

float GameEngineScrollView::contentSize() const {
  const RectTransform* c = contentRectTransform.Get();
  return c ? c->size()[axis()] : 0;
}

float GameEngineScrollView::viewportSize() const {
  const RectTransform* v = rectTransformViewport.Get();
  return v ? v->size()[axis()] : 0;
}

// The signs differ because anchored y grows upward while distance from the top grows downward.
// With content 1000 and viewport 400, the beginning is at p = -300 vertically or +300
// horizontally, and both give 200, half the viewport. The caller must have checked that the
// content exists.
float GameEngineScrollView::ViewCentreFromContentStart() const {
  const float p = contentRectTransform->anchoredPosition[axis()];
  const float half = contentSize() * 0.5f;
  return verticalAxis() ? p + half : half - p;
}

// The inverse of ViewCentreFromContentStart: 200 in content of 1000 gives -300 vertically and +300
// horizontally.
float GameEngineScrollView::PositionCentring(float fromStart) const {
  const float half = contentSize() * 0.5f;
  return verticalAxis() ? fromStart - half : half - fromStart;
}

void GameEngineScrollView::BeginGlide() {
  lerp = true;
  // The glide owns the content now: no inertia pulling it elsewhere.
  if (ScrollRect* sr = scrollRect.Get()) sr->StopMovement();
}

// ---------------------------------------------------------------------------------------
// Scrolling to places

void GameEngineScrollView::SetVerticalNormalizedPosition(float v) {
  // Pending layout is applied first, because the target is computed from the content and viewport
  // sizes.
  Canvas::ForceUpdateCanvases();
  RectTransform* c = contentRectTransform.Get();
  ScrollRect* sr = scrollRect.Get();
  if (!c || !sr) return;
  sr->SetVerticalNormalizedPosition(0);
  // Copied after the scroll rect was repositioned, so the component across the scroll axis equals
  // the content's and the glide moves along one axis only.
  lerpTarget = c->anchoredPosition;
  const float hidden = contentSize() - viewportSize();
  // With 600 hidden, v = 1 gives -300, v = 0 gives +300 and v = 0.5 gives 0.
  lerpTarget[axis()] = hidden <= 0 ? 0 : hidden * 0.5f - hidden * v;
  BeginGlide();
  // A leftover end flag would make Glide replace this target with that end.
  reachedMin = reachedMax = false;
  scrollDone = false;
  drag = dragEnd = false;
}

void GameEngineScrollView::Scroll(ScrollTo scrollTo, bool animated) {
  Reset();
  // The beginning is the top of a vertical list (normalized 1) and the left end of a
  // horizontal one (normalized 0).
  const bool beginning = scrollTo == ScrollTo::Beginning;
  // The comparison covers all four cases: vertical beginning and horizontal end give 1, vertical
  // end and horizontal beginning give 0.
  const float v = verticalAxis() == beginning ? 1.0f : 0.0f;
  SetVerticalNormalizedPosition(v);
  if (ScrollRect* sr = scrollRect.Get())
    if (RectTransform* rt = sr->rectTransform()) LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
  // Sizes may have changed with the rebuild.
  SetVerticalNormalizedPosition(v);
  // The glide flag stays set; the next Glide finds the content already at its target and clears
  // it.
  if (!animated)
    if (RectTransform* c = contentRectTransform.Get()) c->SetAnchoredPosition(lerpTarget);
}

void GameEngineScrollView::EnsureVisible(Widget* child) {
  RectTransform* rt = child ? RectTransform::Of(child) : nullptr;
  RectTransform* view = rectTransformViewport.Get();
  RectTransform* c = contentRectTransform.Get();
  ScrollRect* sr = scrollRect.Get();
  if (!rt || !view || !c || !sr) return;
  // Step 1: where the child and the viewport are.
  selectedRectTransform = rt;
  // The anchored position is taken as the child's centre, here and in GetNodeRect, so children
  // need a centred pivot.
  positionSelected = Vector3(rt->anchoredPosition, child->transform().localPosition().z);
  positionRect = Vector3(view->anchoredPosition, view->transform()->localPosition().z);
  selectedDifference = positionRect - positionSelected;
  // Step 2: the child's centre and the visible range, from the content's bottom / left edge.
  const float S = contentSize(), V = viewportSize();
  contentDifference = S - V;
  const Vector2 childSize = rt->size();
  if (verticalAxis()) {
    // Child y is negative below the content's top, so the difference is the distance down from it
    // when the viewport's own offset is 0. In content of 1000, a child at y = -850 gives 1000 -
    // 850 = 150 from the bottom.
    selectedPosition = S - selectedDifference.y;
    currentScrollRectPosition = sr->verticalNormalizedPosition() * contentDifference;
    // `above` and `below` are the highest and lowest centres at which the whole child is in view.
    // With viewport 400, a scroll position of 600 and a child 100 high, they are 950 and 650.
    above = currentScrollRectPosition - childSize.y * 0.5f + V;
    below = currentScrollRectPosition + childSize.y * 0.5f;
  } else {
    selectedPosition = -selectedDifference.x;
    currentScrollRectPosition = sr->horizontalNormalizedPosition() * contentDifference;
    above = currentScrollRectPosition - childSize.x * 0.5f + V;
    below = currentScrollRectPosition + childSize.x * 0.5f;
  }
  // Content no larger than the viewport shows every child where it rests.
  if (contentDifference <= 0) {
    scrollDone = true;
    return;
  }
  // Step 3: how far to move, if at all.
  float shift = 0;
  // Only the shortest move is made, bringing the child's hidden edge level with the viewport's
  // edge. A centre at 150 with `below` at 650 gives a shift of -500.
  if (selectedPosition > above) {
    shift = selectedPosition - above;
  } else if (selectedPosition < below) {
    shift = selectedPosition - below;
  } else {
    scrollDone = true;
    return;
  }
  // Step 4: the new normalized position and the content position that shows it.
  const float f = (currentScrollRectPosition + shift) / contentDifference;
  lerpTarget = c->anchoredPosition;
  lerpTarget[axis()] = contentDifference * 0.5f + contentDifference * 0.5f * (-2 * f);
  BeginGlide();
}

Rect GameEngineScrollView::GetNodeRect(const RectTransform* child) const {
  if (!child) return {};
  const Vector2 size = child->size();
  // Negating y turns the upward axis into a distance down from the top: a child at y = -250 with
  // height 100 spans 200 to 300.
  return {child->anchoredPosition.x - size.x * 0.5f, -child->anchoredPosition.y - size.y * 0.5f, size.x, size.y};
}

void GameEngineScrollView::SnapToCenterNode() {
  RectTransform* c = contentRectTransform.Get();
  if (!c) return;
  const float d = ViewCentreFromContentStart();
  const bool vertical = verticalAxis();
  const RectTransform* nearest = nullptr;
  float nearestDistance = std::numeric_limits<float>::max();
  for (Transform* t : c->transform()->children()) {
    // Hidden children keep a rectangle but must not attract the snap.
    if (!t->widget()->activeInHierarchy()) continue;
    const RectTransform* rt = RectTransform::Of(t->widget());
    if (!rt) continue;
    const Rect r = GetNodeRect(rt);
    const float start = vertical ? r.y : r.x;
    const float end = start + (vertical ? r.height : r.width);
    // Both tests are strict, so a middle lying exactly on an edge goes to the nearest-edge search
    // with distance 0.
    if (start < d && d < end) {
      SnapToNode(rt);
      return;
    }
    // Start before end; a tie keeps the earlier candidate.
    for (float edge : {start, end})
      if (std::fabs(edge - d) < nearestDistance) {
        // For a middle at 104 between children spanning 0 to 100 and 110 to 210, the edge
        // distances are 4 and 6, so the first child wins.
        nearestDistance = std::fabs(edge - d);
        nearest = rt;
      }
  }
  if (nearest) SnapToNode(nearest);
}

void GameEngineScrollView::SnapToNode(const RectTransform* child) {
  RectTransform* c = contentRectTransform.Get();
  if (!c || !child) return;
  const Rect r = GetNodeRect(child);
  const bool vertical = verticalAxis();
  const float centre = vertical ? r.y + r.height * 0.5f : r.x + r.width * 0.5f;
  const float hidden = contentSize() - viewportSize();
  lerpTarget = c->anchoredPosition;
  // Content no larger than the viewport rests in the middle; other content stays between its
  // ends.
  lerpTarget[axis()] = hidden <= 0 ? 0 : Math::Clamp(PositionCentring(centre), -hidden * 0.5f, hidden * 0.5f);
  BeginGlide();
}

// ---------------------------------------------------------------------------------------
// Every frame

void GameEngineScrollView::Update() {
  RectTransform* c = contentRectTransform.Get();
  if (!c || c->transform()->childCount() == 0 || !scrollRect) return;
  // Ends are checked before the snap below clears `dragEnd`, since DetectEnds works only while it
  // is set. FollowSelection comes last, so a new selection overrides a snap started in the same
  // frame.
  DetectEnds();
  Glide();
  // Let go and slowed down: settle on the child in the middle.
  if (dragEnd && std::fabs(scrollRect->velocity()[axis()]) < kSnapSpeed) {
    // Cleared first, so one release causes one snap.
    dragEnd = false;
    SnapToCenterNode();
  }
  FollowSelection();
}

void GameEngineScrollView::DetectEnds() {
  if (!dragEnd) return;
  const float hidden = contentSize() - viewportSize();
  // Content no larger than the viewport has no ends to be past.
  if (hidden <= 0) return;
  const float p = contentRectTransform->anchoredPosition[axis()];
  // With 600 hidden, the resting range is -300 to 300, so -340 marks the minimum end. Positions
  // inside the range change neither flag: an overshoot stays remembered while the scroll rect's
  // elasticity brings the content back.
  if (p < -hidden * 0.5f) {
    reachedMin = true;
    reachedMax = false;
  } else if (p > hidden * 0.5f) {
    reachedMax = true;
    reachedMin = false;
  }
}

void GameEngineScrollView::Glide() {
  if (!lerp) return;
  RectTransform* c = contentRectTransform.Get();
  const float hidden = contentSize() - viewportSize();
  // An end the content was dragged past takes priority over the child chosen by the snap, and is
  // recomputed each frame in case sizes change.
  if (reachedMin) lerpTarget[axis()] = -hidden * 0.5f;
  if (reachedMax) lerpTarget[axis()] = hidden * 0.5f;
  const float dt = useUnscaledDeltaTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  // Each frame covers a share of the remaining distance: speed 10 at 0.02 s covers 0.2 of it. The
  // clamp prevents overshoot on long frames, where 10 * 0.15 s would give 1.5.
  const float t = Math::Clamp01(scrollSpeed * dt);
  const Vector2 from = c->anchoredPosition;
  Vector2 to = from + (lerpTarget - from) * t;
  // Easing by a share only approaches the target, so the last bit is closed in one step and the
  // glide ends.
  if (glm::length(lerpTarget - to) < kGlideArrived) {
    to = lerpTarget;
    lerp = false;
  }
  if (to != from) c->SetAnchoredPosition(to);
}

void GameEngineScrollView::FollowSelection() {
  // Asked every frame, so that a selection made while the list was busy is not news later.
  Widget* justSelected = ScrollViewInput::justSelectedWidget();
  // While the selected child is known to be in view, only a fresh selection restarts the search.
  if (scrollDone) {
    if (!justSelected) return;
    scrollDone = false;
  }
  Widget* selected = ScrollViewInput::selectedWidget();
  if (!selected) return;
  // A selection outside the content leaves the list where it is.
  Widget* child = ContentChildHolding(selected);
  // Skipping the child already handled lets the player drag away from the selection without being
  // pulled back every frame.
  if (!child || child == lastFocusedWidget.Get()) return;
  dragEnd = false;
  lerp = false;
  // Must precede the new glide, or Glide would swap the child's target for an end.
  reachedMin = reachedMax = false;
  EnsureVisible(child);
  scrollSpeed = scrollSpeedOnFocusSelect;
  lastFocusedWidget = child;
}

Widget* GameEngineScrollView::ContentChildHolding(Widget* control) const {
  const RectTransform* c = contentRectTransform.Get();
  if (!c || !control) return nullptr;
  const Transform* contentTransform = c->transform();
  // The selected control may sit deep inside a list entry, so the walk climbs to the ancestor
  // directly under the content. Reaching the root without meeting the content gives null, as does
  // selecting the content itself.
  for (Transform* t = &control->transform(); t; t = t->parent())
    if (t->parent() == contentTransform) return t->widget();
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Dragging (the scroll rect moves the content)

void GameEngineScrollView::OnBeginDrag(PointerEventData&) {
  drag = true;
  dragEnd = false;
  lerp = false;
}

// Repeats the clearing on every move, because FollowSelection may start a glide in the middle of a
// drag and it would compete with the pointer.
void GameEngineScrollView::OnDrag(PointerEventData&) {
  drag = true;
  dragEnd = false;
  lerp = false;
}

void GameEngineScrollView::OnEndDrag(PointerEventData&) {
  drag = false;
  dragEnd = true;
  // Flags from an earlier release are dropped, so DetectEnds judges this one alone. The snap
  // itself waits in Update until the content has slowed down.
  reachedMin = reachedMax = false;
  scrollSpeed = scrollSpeedOnSnap;
}
