#pragma once
// Turns pointers into UI events and keeps the one current selection. Place one EventSystem
// in a scene (the first enabled one is `current()`); without one, the UI draws but receives no
// pointer events.
//
// Every frame (after LateUpdate, before drawing) the mouse and each finger are hit-tested
// against the graphics that take touches, top-most first, and the object hit (or the nearest
// ancestor with a handler) receives pointer enter / exit, down, up and click. A click needs
// the down and the up on the same object. Pressing a selectable selects it; pressing anything
// else clears the selection. Select and deselect events go to the objects themselves.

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
  /// Selected when the event system starts.
  Ref<Widget> firstSelectedGameObject;
  /// Keys and controllers move the selection and submit (with the toolkit's next step).
  bool sendNavigationEvents = true;
  /// Pixels a pointer moves before a press becomes a drag.
  int pixelDragThreshold = 10;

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
  void DeselectIfSelectionChanged(Widget* over, BaseEventData& e);

  Ref<Widget> selected_;
  bool selecting_ = false;
  std::map<int, PointerEventData> pointers_;
};
