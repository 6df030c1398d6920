#pragma once
// A bar with a handle that shows and sets a value from 0 to 1: the handle covers `size` of
// the bar (0..1) and sits at `value` along it in `direction`. Dragging the handle sets the
// value; pressing the bar beside the handle pages one handle size toward the press; the
// arrow keys and the D-pad step it by a tenth (or by one step with `numberOfSteps`) along
// its axis and navigate across it. A scroll rect drives its scrollbars and follows them.
//
// The handle's anchors are driven: the handle rectangle (usually stretched with offsets 0)
// lies in its parent, the "sliding area".

#include "platform/core/FieldCodec.h"
#include "platform/ui/DrivenRectTransformTracker.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

class RectTransform;

enum class ScrollbarDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

template <>
struct EnumNames<ScrollbarDirection> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, ScrollbarDirection>> List() {
    return {{"LeftToRight", ScrollbarDirection::LeftToRight},
            {"RightToLeft", ScrollbarDirection::RightToLeft},
            {"BottomToTop", ScrollbarDirection::BottomToTop},
            {"TopToBottom", ScrollbarDirection::TopToBottom}};
  }
};

class Scrollbar : public Selectable,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IInitializePotentialDragHandler {
 public:
  Ref<RectTransform> handleRect;
  ScrollbarDirection direction = ScrollbarDirection::LeftToRight;
  /// 0..1.
  float value = 0;
  /// Part of the bar the handle covers, 0..1.
  float size = 0.2f;
  /// Values allowed: any when below 2, else that many evenly spaced ones.
  int numberOfSteps = 0;
  /// Called with the new value (a float) when it changes.
  UIEvent onValueChanged;

  void SetValue(float v);
  /// Sets the value without calling onValueChanged (what a scroll rect does).
  void SetValueWithoutNotify(float v);
  void SetSize(float s);
  /// 0 horizontal, 1 vertical.
  int axis() const;
  bool reverseValue() const;

  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnMove(AxisEventData& e) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override;
  void DetectChanges() override;

 private:
  float Stepped(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();
  bool MayDrag(const PointerEventData& e) const;
  Vector2 offset_{0};
  float shownValue_ = -1, shownSize_ = -1;
  DrivenRectTransformTracker tracker_;
};
