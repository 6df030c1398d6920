#pragma once
// A control that runs `onClick` when clicked (pointer down and up on it) or submitted, while
// it is interactable. Its look follows Selectable.

#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  UIEvent onClick;

  /// Clicks the button from code (as a pointer click would), when active and interactable.
  void Press();
  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
};
