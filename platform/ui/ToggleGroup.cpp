/*
 * Holds the registered toggles and keeps their rule together with Toggle::Set: the group switches
 * toggles through Set, which asks back through AnyTogglesOn whether one may stay off. Disabled
 * toggles unregister, so they do not count.
 */
#include "platform/ui/ToggleGroup.h"

#include "platform/ui/Toggle.h"

#include <algorithm>

REGISTER_COMPONENT(ToggleGroup) {
  t.Base<UIBehaviour>();
  t.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
  t.Operation("SetAllTogglesOff", [](ToggleGroup& g, const Args&) { g.SetAllTogglesOff(true); });
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
  std::erase_if(toggles_, [](const Ref<Toggle>& t) { return !t; });
  for (const auto& t : toggles_)
    if (t.Get() == toggle) return;
  toggles_.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
  std::erase_if(toggles_, [toggle](const Ref<Toggle>& t) { return !t || t.Get() == toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
  // A copy, as the events run by Set may register or unregister toggles.
  auto list = toggles_;
  for (auto& r : list)
    if (Toggle* t = r.Get(); t && t != toggle && t->isOn) t->Set(false, notify);
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& t) { return t && t->isOn; });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (const auto& t : toggles_)
    if (t && t->isOn) out.push_back(t.Get());
  return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  const bool old = allowSwitchOff;
  // Lifted for the loop, or the last one on would switch itself back on. With A and B in order and
  // B on, B goes off, then EnsureValidState switches A on.
  allowSwitchOff = true;
  auto list = toggles_;
  for (auto& r : list)
    if (Toggle* t = r.Get()) t->Set(false, notify);
  allowSwitchOff = old;
  EnsureValidState();
}

void ToggleGroup::EnsureValidState() {
  if (allowSwitchOff || AnyTogglesOn()) return;
  for (auto& r : toggles_)
    if (Toggle* t = r.Get()) {
      t->Set(true, true);
      return;
    }
}
