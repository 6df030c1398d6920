/*
 * Computes a UI element's rectangle from its anchors and its parent's rectangle, and writes the
 * resulting position to the Transform. Rectangles are derived from the current fields by climbing
 * to the top, while placement goes through ApplyInParent, which also compares size and parent with
 * the last call and notifies the object's components. The setters change fields and then apply
 * this element alone; its children follow when they are placed themselves.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/Widget.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIBehaviour.h"

#include <algorithm>

REGISTER_COMPONENT(RectTransform) {
  t.Field("anchorMin", &RectTransform::anchorMin);
  t.Field("anchorMax", &RectTransform::anchorMax);
  t.Field("anchoredPosition", &RectTransform::anchoredPosition);
  t.Field("sizeDelta", &RectTransform::sizeDelta);
  t.Field("pivot", &RectTransform::pivot);
}

// The cached lookup is repeated when the parent changes or the Ref is empty, so a parent without a
// RectTransform is searched on each call.
RectTransform* RectTransform::parentRect() const {
  Transform* p = transform()->parent();
  if (!p) return nullptr;
  // Looked up once per parent: rect() climbs through the parents many times a pass.
  if (p != cachedParent_ || !cachedParentRect_) {
    cachedParent_ = p;
    cachedParentRect_ = Of(p->widget());
  }
  return cachedParentRect_.Get();
}

// Compares type pointers and falls back to the slower dynamic_cast only for components that have
// no type set.
RectTransform* RectTransform::Of(const Widget* w) {
  if (!w) return nullptr;
  static const ComponentType* const kType = TypeOf<RectTransform>();
  for (const auto& c : w->components())
    if (!c->IsDestroyed() && (c->type() == kType || (!c->type() && dynamic_cast<RectTransform*>(c.get()))))
      return static_cast<RectTransform*>(c.get());
  return nullptr;
}

Canvas* RectTransform::canvas() const { return widget()->GetComponentInParent<Canvas>(); }

Rect RectTransform::ParentRect() const {
  if (RectTransform* p = parentRect()) return p->rect();
  // A root element spans the screen.
  return Rect{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

// With anchors 0..1, a 200 x 100 parent, sizeDelta (-20, -10) and a centred pivot, the size is 180
// x 90 and the corner (-90, -45). The clamp keeps a large negative sizeDelta from turning the
// rectangle inside out.
Rect RectTransform::RectIn(const Rect& pr) const {
  Vector2 s = (anchorMax - anchorMin) * Vector2(pr.width, pr.height) + sizeDelta;
  s = glm::max(s, Vector2(0));
  return Rect{-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Rect RectTransform::rect() const { return RectIn(ParentRect()); }

Vector2 RectTransform::size() const {
  Rect r = rect();
  return {r.width, r.height};
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition - sizeDelta * pivot; }

Vector2 RectTransform::offsetMax() const { return anchoredPosition + sizeDelta * (Vector2(1) - pivot); }

// Moves the lower-left corner and keeps offsetMax. Per axis, with size 100, position 0 and pivot
// 0.5, setting -30 gives delta 20, size 80 and position 10: the offsets are then -30 and 50.
void RectTransform::SetOffsetMin(const Vector2& v) {
  Vector2 delta = v - offsetMin();
  sizeDelta -= delta;
  anchoredPosition += delta * (Vector2(1) - pivot);
  Apply();
}

// The mirror case: growth is shared out by the pivot so that offsetMin stays put.
void RectTransform::SetOffsetMax(const Vector2& v) {
  Vector2 delta = v - offsetMax();
  sizeDelta += delta;
  anchoredPosition += delta * pivot;
  Apply();
}

void RectTransform::SetAnchoredPosition(const Vector2& v) {
  anchoredPosition = v;
  Apply();
}

void RectTransform::SetSizeDelta(const Vector2& v) {
  sizeDelta = v;
  Apply();
}

void RectTransform::SetAnchorMin(const Vector2& v) {
  anchorMin = v;
  Apply();
}

void RectTransform::SetAnchorMax(const Vector2& v) {
  anchorMax = v;
  Apply();
}

// The anchored position is not adjusted, so the rectangle shifts: at width 100 with point anchors,
// going from pivot 0.5 to 0 moves it 50 to the right.
void RectTransform::SetPivot(const Vector2& v) {
  pivot = v;
  Apply();
}

// Solves the size formula for sizeDelta: a size of 300 in a parent of 400 with anchors 0.25 and
// 0.75 needs 300 - 200 = 100.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int i = static_cast<int>(axis);
  Rect pr = ParentRect();
  const float parentSize = i == 0 ? pr.width : pr.height;
  sizeDelta[i] = size - parentSize * (anchorMax[i] - anchorMin[i]);
  Apply();
}

// Both anchors go to the edge, and the position is where the pivot falls. For Right, inset 10,
// size 50 and pivot 0.5 it is -35, which puts the right side at -10.
void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  const bool end = edge == Edge::Top || edge == Edge::Right;
  const float a = end ? 1.0f : 0.0f;
  anchorMin[axis] = anchorMax[axis] = a;
  sizeDelta[axis] = size;
  anchoredPosition[axis] = end ? -inset - size * (1 - pivot[axis]) : inset + size * pivot[axis];
  Apply();
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {0, 0};
  anchoredPosition = {0, 0};
  Apply();
}

bool RectTransform::Apply() {
  RectTransform* p = parentRect();
  return ApplyInParent(ParentRect(), p != nullptr);
}

bool RectTransform::ApplyInParent(const Rect& pr, bool hasParent) {
  // A root canvas is placed by its Canvas; every other element by its parent's rectangle.
  if (hasParent) {
    // The parent's rectangle has its origin at the parent's pivot, so these points are already in
    // the Transform's local space.
    Vector2 lo(pr.x + anchorMin.x * pr.width, pr.y + anchorMin.y * pr.height);
    Vector2 hi(pr.x + anchorMax.x * pr.width, pr.y + anchorMax.y * pr.height);
    Vector2 ref = lo + (hi - lo) * pivot;
    Vector2 p = ref + anchoredPosition;
    const Vector3& cur = transform()->localPosition();
    // Written only on a difference, and z is left as it was.
    if (cur.x != p.x || cur.y != p.y) transform()->SetLocalPosition({p.x, p.y, cur.z});
  }
  Transform* parent = transform()->parent();
  // The first placement is not a parent change. The new parent is stored before the handlers run,
  // so one that calls a setter does not set off the same notice again.
  if (placed_ && parent != lastParent_) {
    lastParent_ = parent;
    NotifyParentChanged();
  }
  lastParent_ = parent;
  placed_ = true;
  Rect r = RectIn(pr);
  placedRect_ = r;
  Vector2 s(r.width, r.height);
  // lastSize_ starts at -1, which RectIn cannot return, so the first call reports a change. It is
  // updated before notifying for the same reason as the parent.
  if (s == lastSize_) return false;
  lastSize_ = s;
  transform()->hasChanged = true;
  NotifyDimensionsChanged();
  return true;
}

// Collects at most 64 elements going up and applies them in reverse, so size handlers of a parent
// run before its children are placed.
void RectTransform::ApplyFromRoot() {
  RectTransform* chain[64];
  int n = 0;
  for (RectTransform* r = this; r && n < 64; r = r->parentRect()) chain[n++] = r;
  while (n > 0) chain[--n]->Apply();
}

void RectTransform::NotifyDimensionsChanged() {
  Widget* w = widget();
  if (!w || !w->activeInHierarchy()) return;
  // Handlers may add components: walk by index.
  for (size_t i = 0; i < w->components().size(); ++i) {
    UIBehaviour* ub = UIBehaviour::From(w->components()[i].get());
    if (ub && !ub->IsDestroyed() && ub->isActiveAndEnabled()) ub->OnRectTransformDimensionsChange();
  }
}

// Unlike the size notice, this one does not check first whether the object is active in the
// hierarchy.
void RectTransform::NotifyParentChanged() {
  Widget* w = widget();
  if (!w) return;
  for (size_t i = 0; i < w->components().size(); ++i) {
    UIBehaviour* ub = UIBehaviour::From(w->components()[i].get());
    if (ub && !ub->IsDestroyed() && ub->isActiveAndEnabled()) ub->OnTransformParentChanged();
  }
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  Rect r = rect();
  const Matrix4& m = transform()->localToWorldMatrix();
  corners[0] = Vector3(m * Vector4(r.x, r.y, 0, 1));
  corners[1] = Vector3(m * Vector4(r.x, r.yMax(), 0, 1));
  corners[2] = Vector3(m * Vector4(r.xMax(), r.yMax(), 0, 1));
  corners[3] = Vector3(m * Vector4(r.xMax(), r.y, 0, 1));
}

// Takes the bounds of all four corners because rotation can make any of them the outermost: a 100
// x 100 square turned by 45 degrees gives about 141 x 141.
Rect RectTransform::screenRect() const {
  Vector3 c[4];
  GetWorldCorners(c);
  Vector2 lo(c[0]), hi(c[0]);
  for (int i = 1; i < 4; ++i) {
    lo = glm::min(lo, Vector2(c[i]));
    hi = glm::max(hi, Vector2(c[i]));
  }
  return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vector2 RectTransform::ScreenPointToLocal(const Vector2& p) const {
  return Vector2(transform()->InverseTransformPoint(Vector3(p, 0)));
}

// Tests in local space, so a rotated element is hit by its own shape and not by its screen bounds.
// Points on the border count as inside.
bool RectTransform::ContainsScreenPoint(const Vector2& p) const {
  Vector2 local = ScreenPointToLocal(p);
  Rect r = rect();
  return local.x >= r.x && local.y >= r.y && local.x <= r.xMax() && local.y <= r.yMax();
}
