#pragma once
// Makes its toggles exclusive: switching one on switches the others off. Without
// `allowSwitchOff` one toggle always stays on (the first one when none is).

#include "platform/ui/UIBehaviour.h"

#include <vector>

class Toggle;

class ToggleGroup : public UIBehaviour {
 public:
  bool allowSwitchOff = false;

  /// Switches every other toggle of the group off (their events run when `notify`).
  void NotifyToggleOn(Toggle* toggle, bool notify = true);
  void RegisterToggle(Toggle* toggle);
  void UnregisterToggle(Toggle* toggle);
  bool AnyTogglesOn() const;
  /// The toggles that are on.
  std::vector<Toggle*> ActiveToggles() const;
  /// Switches all off (allowed only with allowSwitchOff; otherwise the first stays on).
  void SetAllTogglesOff(bool notify = true);
  /// Switches the first toggle on when none is and the group may not be all off.
  void EnsureValidState();
  const std::vector<Ref<Toggle>>& toggles() const { return toggles_; }

  void Start() override { EnsureValidState(); }
  void OnEnable() override { EnsureValidState(); }

 private:
  std::vector<Ref<Toggle>> toggles_;
};
