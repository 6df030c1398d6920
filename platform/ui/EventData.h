#pragma once
// What UI event handlers receive. One PointerEventData per pointer (the mouse, each finger)
// lives across frames and carries the press, hover and (later) drag state.

#include "platform/core/Math.h"
#include "platform/core/Object.h"

#include <vector>

class EventSystem;
class Widget;

class BaseEventData {
 public:
  explicit BaseEventData(EventSystem* es = nullptr) : eventSystem(es) {}
  EventSystem* eventSystem = nullptr;
  /// A handler marks the event used so later handlers may ignore it.
  bool used = false;
  void Use() { used = true; }
  /// The selected object when the event was sent.
  Widget* selectedObject() const;
};

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

class PointerEventData : public BaseEventData {
 public:
  using BaseEventData::BaseEventData;
  /// -1 the mouse, 1.. fingers.
  int pointerId = -1;
  PointerButton button = PointerButton::Left;
  /// Screen pixels, bottom-left origin.
  Vector2 position{0}, delta{0}, pressPosition{0};
  Vector2 scrollDelta{0};
  /// The object under the pointer that received enter, and its ancestors with enter handlers.
  Ref<Widget> pointerEnter;
  std::vector<Ref<Widget>> hovered;
  /// The object that took the press (its down or click handler), and the one hit.
  Ref<Widget> pointerPress, rawPointerPress, lastPress;
  /// The object under the pointer at the press (top-most raycast hit).
  Ref<Widget> pointerCurrentRaycast;
  /// The object that takes this press's drag events (the nearest drag handler at or above
  /// the object pressed), and whether a drag is under way.
  Ref<Widget> pointerDrag;
  bool dragging = false;
  /// A potential-drag handler may clear it so the drag begins at the first movement.
  bool useDragThreshold = true;
  /// False once the pointer left the pressed object's reach for a click.
  bool eligibleForClick = false;
  int clickCount = 0;
  /// Unscaled time of the last click, seconds.
  float clickTime = 0;
  bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
  bool IsScrolling() const { return scrollDelta.x != 0 || scrollDelta.y != 0; }
};

enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

class AxisEventData : public BaseEventData {
 public:
  using BaseEventData::BaseEventData;
  Vector2 moveVector{0};
  MoveDirection moveDir = MoveDirection::None;
};
