#pragma once
// The ability panel: its buttons, the selected one and the hinted one. It hands the clicks of
// its buttons to the level controller; without one it is not shown.

#include "platform/core/Component.h"

#include <vector>

class AbilityButton;
class CanvasGroup;
class Game;

class AbilityPanel : public Component {
 public:
  Ref<AbilityButton> activeAbilityButton;
  Ref<AbilityButton> activeHintAbilityButton;
  std::vector<Ref<AbilityButton>> abilityButtons;
  Ref<Game> game;

  void OnAbilityButtonClicked(AbilityButton* button);
  /// The nuke: every other button drops to 0 uses (their labels keep the old numbers).
  void LockAllButtonsExcept(AbilityButton* button);
  void HintButton(AbilityButton* button, bool hint);
  /// The Speed button shows active exactly while the game runs at double speed (or is paused
  /// from double speed, to which it returns).
  void RefreshSpeedButton();
  /// The first button for an ability, or null.
  AbilityButton* ButtonFor(int ability) const;
  /// The panel's canvas group alpha (1 without a group).
  float PanelAlpha() const;
  void SetAlpha(float alpha);
  CanvasGroup* canvasGroup() const;

  /// Keyboard shortcuts: "1".."6" select Blocker, Bridge, Rush, Explode, Jump, Bomb; "n" the
  /// nuke, "s" double speed. They press the buttons as a click would.
  void Update() override;
  void Awake() override;
  /// The panel found its level controller (known once it has woken).
  bool IsComplete() const { return complete_; }

 private:
  bool complete_ = false;
};
