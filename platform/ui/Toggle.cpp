/*
 * Keeps three things in step: the public isOn, the state last shown and the registration in a
 * group. Clicks, submits and code all end in Set, which applies the group's rule, then fades the
 * graphic and runs the event. DetectChanges catches up with fields written directly. Registration
 * ends when the toggle is disabled.
 */
#include "platform/ui/Toggle.h"

#include "platform/ui/ToggleGroup.h"

REGISTER_COMPONENT(Toggle) {
  t.Base<Selectable>();
  t.Field("isOn", &Toggle::isOn);
  t.Field("toggleTransition", &Toggle::toggleTransition);
  t.Field("graphic", &Toggle::graphic);
  t.Field("group", &Toggle::group);
  t.Field("onValueChanged", &Toggle::onValueChanged);
  t.Operation("SetIsOn", &Toggle::SetIsOn);
  t.Operation("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
}

void Toggle::SetGroup(ToggleGroup* g) {
  if (ToggleGroup* old = registeredIn_.Get()) old->UnregisterToggle(this);
  registeredIn_.Reset();
  group = g;
  if (g && IsActive()) {
    g->RegisterToggle(this);
    registeredIn_ = g;
    if (isOn) g->NotifyToggleOn(this, false);
  }
}

void Toggle::Set(bool on, bool notify) {
  if (isOn == on && shownIsOn_ == on) return;
  // Written before the group is asked: when this one goes off, AnyTogglesOn then counts only the
  // others, and the others that NotifyToggleOn switches off find this one on and may stay off.
  isOn = on;
  ToggleGroup* g = group.Get();
  if (g && IsActive()) {
    // In a group that must keep one on, the last one on stays on.
    if (isOn || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
      isOn = true;
      g->NotifyToggleOn(this, notify);
    }
  }
  // Compared before PlayEffect overwrites shownIsOn_. A refused switch-off ends with both true, so
  // no event runs.
  const bool changed = shownIsOn_ != isOn;
  PlayEffect(toggleTransition == ToggleTransition::None);
  if (notify && changed) onValueChanged.Invoke(Value(isOn));
}

void Toggle::InternalToggle() {
  if (!IsActive() || !IsInteractable()) return;
  SetIsOn(!isOn);
}

void Toggle::PlayEffect(bool instant) {
  shownIsOn_ = isOn;
  if (Graphic* g = graphic.Get()) g->CrossFadeAlpha(isOn ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  InternalToggle();
}

void Toggle::OnSubmit(BaseEventData&) {
  if (!IsActive() || !IsInteractable()) return;
  FlashPressed();
  InternalToggle();
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* g = group.Get()) {
    g->RegisterToggle(this);
    registeredIn_ = g;
    if (isOn) g->NotifyToggleOn(this, false);
  }
  PlayEffect(true);
}

void Toggle::OnDisable() {
  // Leaves the group it registered in, as `group` may have been rewritten since.
  if (ToggleGroup* g = registeredIn_.Get()) g->UnregisterToggle(this);
  registeredIn_.Reset();
  Selectable::OnDisable();
}

void Toggle::DetectChanges() {
  if (group.Get() != registeredIn_.Get()) SetGroup(group.Get());
  // Written directly: the look and the group follow, without the event.
  if (isOn != shownIsOn_) {
    const bool on = isOn;
    isOn = !on;
    Set(on, false);
  }
}
