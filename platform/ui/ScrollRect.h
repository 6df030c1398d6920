#pragma once
// A content panel dragged inside a viewport. The viewport (`viewport`, else the scroll rect's
// own rectangle) is the window; `content` is moved by its anchored position, horizontally
// and/or vertically.
//
// Movement types at the ends: Unrestricted lets the content go anywhere; Elastic lets it be
// dragged past an end (ever harder) and springs it back (`elasticity`: seconds of the
// spring); Clamped stops it at the ends. Content smaller than the viewport counts as
// viewport-sized (grown on the side its pivot points away from), so it does not scroll.
// After a drag the content glides on with its velocity (`inertia`), which falls by
// `decelerationRate` per second (0.135: to 13.5 % in a second) and stops below one unit per
// second. The mouse wheel scrolls `scrollSensitivity` units per notch.
//
// Normalized positions (0..1, both ways): 0 is the left / bottom end, 1 the right / top end.
// Scrollbars show and set them; their visibility: Permanent, AutoHide (hidden while the
// content fits), AutoHideAndExpandViewport (the viewport also takes the hidden bar's room;
// needs the viewport and bars to be children of the scroll rect).
//
// Derived scroll rects override the drag handlers (to pass a drag to a parent through
// ExecuteEvents::ExecuteAncestors) and may move `contentStartPosition`, the content position
// a drag measures from.

#include "platform/core/FieldCodec.h"
#include "platform/ui/DrivenRectTransformTracker.h"
#include "platform/ui/EventInterfaces.h"
#include "platform/ui/LayoutInterfaces.h"
#include "platform/ui/UIBehaviour.h"
#include "platform/ui/UIEvent.h"

class RectTransform;
class Scrollbar;

enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
enum class ScrollbarVisibility { Permanent = 0, AutoHide = 1, AutoHideAndExpandViewport = 2 };

template <>
struct EnumNames<MovementType> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, MovementType>> List() {
    return {{"Unrestricted", MovementType::Unrestricted},
            {"Elastic", MovementType::Elastic},
            {"Clamped", MovementType::Clamped}};
  }
};
template <>
struct EnumNames<ScrollbarVisibility> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, ScrollbarVisibility>> List() {
    return {{"Permanent", ScrollbarVisibility::Permanent},
            {"AutoHide", ScrollbarVisibility::AutoHide},
            {"AutoHideAndExpandViewport", ScrollbarVisibility::AutoHideAndExpandViewport}};
  }
};

class ScrollRect : public UIBehaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler,
                   public ILayoutElement,
                   public ILayoutGroup {
 public:
  Ref<RectTransform> content;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  /// Seconds the elastic spring takes back.
  float elasticity = 0.1f;
  bool inertia = true;
  /// Share of the velocity left after a second.
  float decelerationRate = 0.135f;
  /// Canvas units per wheel notch.
  float scrollSensitivity = 20;
  Ref<RectTransform> viewport;
  Ref<Scrollbar> horizontalScrollbar;
  Ref<Scrollbar> verticalScrollbar;
  ScrollbarVisibility horizontalScrollbarVisibility = ScrollbarVisibility::Permanent;
  ScrollbarVisibility verticalScrollbarVisibility = ScrollbarVisibility::Permanent;
  float horizontalScrollbarSpacing = 0;
  float verticalScrollbarSpacing = 0;
  /// Called whenever the content moved (read the normalized positions).
  UIEvent onValueChanged;

  /// Canvas units per second.
  Vector2 velocity() const { return velocity_; }
  void SetVelocity(const Vector2& v) { velocity_ = v; }
  void StopMovement() { velocity_ = Vector2(0); }
  bool isDragging() const { return dragging_; }

  Vector2 normalizedPosition();
  void SetNormalizedPosition(const Vector2& v);
  float horizontalNormalizedPosition();
  float verticalNormalizedPosition();
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }

  /// The viewport, or the scroll rect's own rectangle.
  RectTransform* viewRect() const;

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;

  // Layout: the scroll rect reports nothing and sizes its viewport and scrollbars.
  void CalculateLayoutInputHorizontal() override {}
  void CalculateLayoutInputVertical() override {}
  float GetMinWidth() const override { return -1; }
  float GetPreferredWidth() const override { return -1; }
  float GetFlexibleWidth() const override { return -1; }
  float GetMinHeight() const override { return -1; }
  float GetPreferredHeight() const override { return -1; }
  float GetFlexibleHeight() const override { return -1; }
  int GetLayoutPriority() const override { return -1; }
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void OnRectTransformDimensionsChange() override { SetDirty(); }
  void DetectChanges() override;
  void SetDirty();

 protected:
  struct Bounds2 {
    Vector2 center{0}, size{0};
    Vector2 min() const { return center - size * 0.5f; }
    Vector2 max() const { return center + size * 0.5f; }
    bool operator==(const Bounds2&) const = default;
  };
  /// Moves the content (along the axes that scroll) and updates the bounds.
  virtual void SetContentAnchoredPosition(Vector2 position);
  void SetNormalizedPosition(float value, int axis);
  void UpdateBounds();
  /// How far the content must move (after moving by `delta`) to be back inside the ends.
  Vector2 CalculateOffset(const Vector2& delta) const;
  /// Content bounds in the viewport's space.
  Bounds2 GetBounds() const;

  /// The content's anchored position when the drag began; a drag moves the content to this
  /// plus the pointer's movement.
  Vector2 contentStartPosition{0};
  /// Where the pointer went down, in the viewport's space.
  Vector2 pointerStartLocalCursor{0};
  Bounds2 contentBounds, viewBounds;
  DrivenRectTransformTracker m_Tracker;

 private:
  void EnsureLayoutHasRebuilt();
  void UpdateCachedData();
  void UpdatePrevData();
  void ListenToScrollbars();
  void StopListening();
  void UpdateScrollbars(const Vector2& offset);
  void UpdateScrollbarVisibility();
  void UpdateScrollbarLayout();
  bool hScrollingNeeded() const;
  bool vScrollingNeeded() const;
  static float RubberDelta(float overStretching, float viewSize);

  Vector2 velocity_{0};
  bool dragging_ = false, scrolling_ = false, hasRebuiltLayout_ = false;
  Vector2 prevPosition_{0};
  Bounds2 prevContentBounds_, prevViewBounds_;
  bool prevValid_ = false;
  bool hSliderExpand_ = false, vSliderExpand_ = false;
  float hSliderHeight_ = 0, vSliderWidth_ = 0;
  int hListener_ = 0, vListener_ = 0;
  Ref<Scrollbar> listenedH_, listenedV_;
};
