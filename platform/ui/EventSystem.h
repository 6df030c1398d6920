#pragma once
// Turns pointers and navigation keys into UI events and keeps the one current selection.
// Place one EventSystem in a scene (the first enabled one is `current()`); without one, the
// UI draws but receives no events.
//
// Every frame (after LateUpdate, before drawing), in this order:
//   1. The selected object hears update-selected (an input field that is being typed into
//      uses the event, which holds back the navigation of step 3).
//   2. The mouse and each finger are hit-tested against the graphics that take touches,
//      top-most first; the object hit (or the nearest ancestor with a handler) receives
//      pointer enter / exit, down, up and click (down and up on the same object). A press
//      below a drag handler is a potential drag: once the pointer has moved
//      `pixelDragThreshold` pixels from where it went down, the drag handler receives begin
//      drag, then drag with every movement, and end drag when the pointer is lifted; a drag
//      cancels the press (no click). A press that moved less stays a click. The mouse wheel
//      scrolls the scroll handler under the pointer.
//   3. With `sendNavigationEvents`: move events to the selected object from the arrow keys,
//      the controller's D-pad and left stick (names "up", "dpad up", "stick up", ...), the
//      first at once, then after `repeatDelay` seconds `inputActionsPerSecond` per second
//      while held; submit from Enter ("return", "keypad enter") and the controller's A
//      ("button a"); cancel from Escape and the controller's B ("button b"). With nothing
//      selected a move selects `firstSelectedGameObject`.
// Pressing a selectable selects it; pressing anything else clears the selection. Select and
// deselect events go to the objects themselves.

#include "platform/ui/EventData.h"
#include "platform/ui/UIBehaviour.h"

#include <map>
#include <vector>

class Graphic;

struct RaycastResult {
  Widget* gameObject = nullptr;
  Graphic* graphic = nullptr;
  /// Screen point tested.
  Vector2 screenPosition{0};
};

class EventSystem : public UIBehaviour {
 public:
  /// Selected when the event system starts (and by a move when nothing is selected).
  Ref<Widget> firstSelectedGameObject;
  /// Keys and controllers move the selection, submit and cancel.
  bool sendNavigationEvents = true;
  /// Pixels a pointer moves before a press becomes a drag.
  int pixelDragThreshold = 10;
  /// Moves per second while a direction is held (after the repeat delay).
  float inputActionsPerSecond = 10;
  /// Seconds a direction is held before it repeats.
  float repeatDelay = 0.5f;

  static EventSystem* current();
  Widget* currentSelectedGameObject() const { return selected_.Get(); }
  /// Changes the selection: deselect to the old one, select to the new one. Ignored (with a
  /// warning) while a selection change is under way.
  void SetSelectedGameObject(Widget* w, BaseEventData* e = nullptr);
  bool alreadySelecting() const { return selecting_; }
  /// True when the pointer (-1 the mouse, 1.. fingers) is over a graphic that takes touches.
  bool IsPointerOverGameObject(int pointerId = -1) const;
  /// Graphics under a screen point that take touches, top-most first.
  void RaycastAll(const Vector2& screenPoint, std::vector<RaycastResult>& out) const;
  /// The pointer's state (null for an unknown pointer).
  const PointerEventData* pointer(int pointerId) const;
  void SetSendNavigationEvents(bool on) { sendNavigationEvents = on; }

  /// One frame of event processing (the UI system calls it).
  void Process();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Widget* TopHit(const Vector2& p) const;
  void HandleEnterExit(PointerEventData& p, Widget* newEnter);
  void ProcessPress(PointerEventData& p, Widget* over);
  void ProcessRelease(PointerEventData& p, Widget* over);
  void ProcessDrag(PointerEventData& p);
  void ProcessScroll(PointerEventData& p, Widget* over);
  void DeselectIfSelectionChanged(Widget* over, BaseEventData& e);
  bool SendUpdateSelected();
  bool SendMove();
  void SendSubmitAndCancel();

  Ref<Widget> selected_;
  bool selecting_ = false;
  std::map<int, PointerEventData> pointers_;
  // Navigation repeat.
  int consecutiveMoves_ = 0;
  float prevMoveTime_ = -1e9f;
  Vector2 lastMove_{0};
};
