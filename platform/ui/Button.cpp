/*
 * Left clicks, submits and code all reach onClick through Press(), which does nothing while the
 * button is inactive or not interactable.
 */
#include "platform/ui/Button.h"

REGISTER_COMPONENT(Button) {
  t.Base<Selectable>();
  t.Field("onClick", &Button::onClick);
  t.Operation("Press", &Button::Press);
}

void Button::Press() {
  if (!IsActive() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  Press();
}

void Button::OnSubmit(BaseEventData&) {
  // Tested here as well as in Press(), so that a disabled button does not flash.
  if (!IsActive() || !IsInteractable()) return;
  FlashPressed();
  Press();
}
