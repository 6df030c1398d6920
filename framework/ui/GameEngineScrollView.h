#pragma once
// Behaviour around the toolkit's scroll rect on the same object: scrolls smoothly to a given
// child (EnsureVisible), follows the controller's selection so that a focused child of the
// content is always in view, springs back to the end the content was dragged past, and after
// a drag snaps to the child nearest the middle of the viewport.
//
// Positions are the content's anchored position along the scroll axis (vertical when the
// scroll rect scrolls vertically, else horizontal), so the content is anchored and pivoted
// in the middle of the viewport along that axis: with S the content's size and V the
// viewport's, the content shows its beginning (top, or left end) at -(S - V) / 2 on the
// vertical axis and +(S - V) / 2 on the horizontal one, its end at the other. Content no
// larger than the viewport rests in the middle (0). Children are placed from the content's
// top left corner, as the layout groups place them.
//
// Dragging, inertia and the elastic ends are the scroll rect's; this component only steers
// the content when it glides (toward `lerpTarget`, by `scrollSpeed` per second).
//
// The focus navigation's list container (content and node list) is the base of this class,
// so a scrolling list writes its nodes' focus neighbours as any list does.

#include "framework/input/GameEngineNavigatableContent.h"
#include "framework/ui/ScrollTo.h"
#include "platform/core/Math.h"
#include "platform/render/Screen.h"
#include "platform/ui/EventInterfaces.h"
#include "platform/ui/UIBehaviour.h"

#include <vector>

class RectTransform;
class ScrollRect;
class Widget;

class GameEngineScrollView : public GameEngineNavigatableContent,
                             public IBeginDragHandler,
                             public IDragHandler,
                             public IEndDragHandler {
 public:
  /// Kept for scene data; the snap after a drag always goes to the centre child.
  bool snapToCenter = true;
  /// Glide speed (per second) when scrolling to a newly selected child.
  float scrollSpeedOnFocusSelect = 10;
  /// Glide speed (per second) after a drag.
  float scrollSpeedOnSnap = 2;
  /// The glide speed in force (per second): the interpolation factor is speed x frame time.
  float scrollSpeed = 10;
  Ref<ScrollRect> scrollRect;
  Ref<RectTransform> rectTransformViewport;
  Ref<RectTransform> rectTransformScrollRect;
  Ref<RectTransform> contentRectTransform;
  /// The child last asked to be made visible.
  Ref<RectTransform> selectedRectTransform;
  /// Viewport anchored position minus the child's, at the last EnsureVisible.
  Vector3 selectedDifference{0};
  /// Content size minus viewport size along the scroll axis (canvas units).
  float contentDifference = 0;
  // Working values of EnsureVisible, in canvas units along the scroll axis, measured from the
  // content's bottom (vertical) or left (horizontal) edge.
  float selectedPosition = 0;
  float currentScrollRectPosition = 0;
  float above = 0;
  float below = 0;
  /// The child's and the viewport's anchored positions at the last EnsureVisible.
  Vector3 positionSelected{0};
  Vector3 positionRect{0};
  /// The selected child is in view: stop looking until the selection changes.
  bool scrollDone = false;
  /// The player is dragging / has just let go.
  bool drag = false;
  bool dragEnd = false;
  /// The content glides toward `lerpTarget` (its anchored position).
  bool lerp = false;
  Vector2 lerpTarget{0};
  /// The content was let go past its beginning / its end (reachedMin: the lower anchored
  /// position).
  bool reachedMin = false;
  bool reachedMax = false;
  /// The child last scrolled to for the selection.
  Ref<Widget> lastFocusedWidget;
  /// Glide with the real frame time, ignoring the time scale.
  bool useUnscaledDeltaTime = false;

  /// Clears the scrolling state: ends, selection memory, drag and glide.
  void Reset();
  /// Glides to the beginning or the end (at once when not `animated`).
  void Scroll(ScrollTo scrollTo, bool animated);
  /// Sets the glide target from a normalized position along the scroll axis (the toolkit's
  /// sense: 1 the top / right end, 0 the bottom / left end); content no larger than the
  /// viewport targets the middle.
  void SetVerticalNormalizedPosition(float v);
  /// Always 0 (the target is not read back).
  float verticalNormalizedPosition() const { return 0; }
  /// Glides so that `child` (a direct child of the content) is in view; only sets
  /// `scrollDone` when it already is. Null is ignored.
  void EnsureVisible(Widget* child);
  /// The child's rectangle in the content: x from the content's left edge, y down from its
  /// top edge (from its anchored position and size).
  Rect GetNodeRect(const RectTransform* child) const;
  /// Glides to the child whose rectangle holds the middle of the viewport (or the nearest).
  void SnapToCenterNode();
  /// Glides so that `child` sits in the middle of the viewport, as far as the ends allow.
  void SnapToNode(const RectTransform* child);

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;

 private:
  bool verticalAxis() const;
  int axis() const { return verticalAxis() ? 1 : 0; }
  float contentSize() const;
  float viewportSize() const;
  /// Where the middle of the viewport lies, from the content's top (vertical) or left edge.
  float ViewCentreFromContentStart() const;
  /// The content's anchored position that puts `fromStart` (from its top / left edge) in the
  /// middle of the viewport.
  float PositionCentring(float fromStart) const;
  void BeginGlide();
  void DetectEnds();
  void Glide();
  void FollowSelection();
  Widget* ContentChildHolding(Widget* control) const;
  void WarnIfContentNotCentred() const;
};
