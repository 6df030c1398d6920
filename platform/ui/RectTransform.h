#pragma once
// The placement of a UI element inside its parent's rectangle. The hierarchy, rotation and
// scale are the object's Transform; the RectTransform sets the Transform's local x and y from
// the anchors once per frame (and at once when its own values are set through the setters).
//
// Anchors are fractions of the parent's rectangle (0 left/bottom, 1 right/top). The element's
// size is (anchorMax - anchorMin) * parent size + sizeDelta, never below 0; its pivot
// (fractions of its own rectangle) sits at anchoredPosition from the anchor point (the
// anchors' corners blended by the pivot). Units are canvas units: screen pixels divided by
// the canvas scale factor. Draw order and touch order follow the sibling order: later
// siblings draw on top.
//
// Changes: when the element's size changes (through a setter, or found by the UI system's
// pass over fields written directly, by scene data, code or animations), every enabled UI
// component on the object hears OnRectTransformDimensionsChange at once and the Transform's
// `hasChanged` mark is set (components read and clear it themselves).

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Screen.h"

#include <cstdint>

class Canvas;

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};
  Vector2 sizeDelta{100, 100};
  Vector2 pivot{0.5f, 0.5f};

  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

  /// The element's rectangle in its own space (the pivot at the origin). Never negative.
  Rect rect() const;
  /// rect()'s width and height.
  Vector2 size() const;
  /// Lower-left corner relative to the lower-left anchor, and upper-right corner relative to
  /// the upper-right anchor.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  void SetOffsetMin(const Vector2& v);
  void SetOffsetMax(const Vector2& v);
  void SetAnchoredPosition(const Vector2& v);
  void SetSizeDelta(const Vector2& v);
  void SetAnchorMin(const Vector2& v);
  void SetAnchorMax(const Vector2& v);
  void SetPivot(const Vector2& v);
  /// Sets the size along one axis keeping the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  /// Anchors to one edge of the parent, `inset` from it, `size` long along that axis.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
  /// Stretches over the whole parent (anchors 0..1, offsets 0).
  void Stretch();

  /// World corners: bottom left, top left, top right, bottom right. For a screen-space
  /// canvas the world is the screen, in pixels.
  void GetWorldCorners(Vector3 corners[4]) const;
  /// The screen rectangle that holds the element (pixels, bottom-left origin).
  Rect screenRect() const;
  /// True when the screen point lies inside the element's rectangle.
  bool ContainsScreenPoint(const Vector2& p) const;
  /// The screen point in the element's own space (pivot at the origin, canvas units).
  Vector2 ScreenPointToLocal(const Vector2& p) const;
  /// The parent's RectTransform, or null.
  RectTransform* parentRect() const;
  /// The RectTransform of `w`, or null (by registered type: cheaper than GetComponent).
  static RectTransform* Of(const Widget* w);
  /// The nearest canvas at or above this element.
  Canvas* canvas() const;

  /// Writes the Transform's local x and y from the anchors and reports a size change (the
  /// UI system calls it top-down every frame; setters call it at once). True when the size
  /// changed since the last call.
  bool Apply();
  /// Apply() with the parent's rectangle already known (the UI system's top-down pass).
  bool ApplyInParent(const Rect& parentRect, bool hasParent);
  /// Places this element and every element above it from their fields, top down: for code
  /// that reads world positions of elements whose fields were written since the UI system's
  /// last pass.
  void ApplyFromRoot();

  /// The rectangle as of the last placement (what was drawn); rect() is always current.
  const Rect& placedRect() const { return placedRect_; }
  /// The rectangle this element would have in a parent rectangle `parentRect`.
  Rect RectInParent(const Rect& parentRect) const { return RectIn(parentRect); }

  /// DrivenTransformProperties bits of the values a layout group or fitter drives (set by
  /// their trackers): written values are overwritten by the next layout pass.
  int drivenProperties = 0;

 private:
  Rect ParentRect() const;
  Rect RectIn(const Rect& parentRect) const;
  void NotifyDimensionsChanged();
  void NotifyParentChanged();
  mutable Transform* cachedParent_ = nullptr;
  mutable Ref<RectTransform> cachedParentRect_;
  Vector2 lastSize_{-1, -1};
  Rect placedRect_;
  Transform* lastParent_ = nullptr;
  bool placed_ = false;
};
