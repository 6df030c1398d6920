#pragma once
// The placement of a UI element inside its parent's rectangle. The hierarchy, rotation and
// scale are the object's Transform; the RectTransform sets the Transform's local x and y from
// the anchors once per frame (and at once when its own values are set through the setters).
//
// Anchors are fractions of the parent's rectangle (0 left/bottom, 1 right/top). The element's
// size is (anchorMax - anchorMin) * parent size + sizeDelta; its pivot (fractions of its own
// rectangle) sits at anchoredPosition from the anchor point (the anchors' corners blended by
// the pivot). Units are canvas units: screen pixels divided by the canvas scale factor.
// Draw order and touch order follow the sibling order: later siblings draw on top.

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
  /// Lower-left corner relative to the lower-left anchor, and upper-right corner relative to
  /// the upper-right anchor.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  void SetOffsetMin(const Vector2& v);
  void SetOffsetMax(const Vector2& v);
  void SetAnchoredPosition(const Vector2& v);
  void SetSizeDelta(const Vector2& v);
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
  /// The parent's RectTransform, or null.
  RectTransform* parentRect() const;
  /// The nearest canvas at or above this element.
  Canvas* canvas() const;

  /// Writes the Transform's local x and y from the anchors (the UI system calls it top-down
  /// every frame); true when the size changed since the last call.
  bool Apply();
  /// Set by layout groups and fitters that drive this element's values (no warnings, no
  /// changes from scene data).
  int drivenAxes = 0;

 private:
  Rect ParentRect() const;
  Vector2 lastSize_{-1, -1};
};
