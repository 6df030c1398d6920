#pragma once
// One button of the ability panel: an ability with its uses left. A normal button selects its
// ability (the level controller gives it to the next critter touched); toggle (Speed) and
// one-shot (Nuke) buttons act at once.

#include "level/Ability.h"
#include "platform/core/Component.h"

class AbilityPanel;
class Game;
class Image;
class Text;

class AbilityButton : public Component {
 public:
  Ability ability = Ability::Walker;
  Ref<AbilityPanel> abilityPanel;
  /// The button's icon (never changed by the logic).
  Ref<Image> imageAbility;
  /// Shows countLeft.
  Ref<Text> labelCounter;
  int countLeft = 0;
  /// The button had stock when its count was last set.
  bool isAvailable = false;
  /// The hint marker, may be empty.
  Ref<Image> imageHint;
  /// Acts at once and toggles its active look (Speed).
  bool isToggle = false;
  /// Acts at once and stays active-looking (Nuke).
  bool isOneShot = false;
  bool isActive = false;
  Ref<Game> game;

  static constexpr Color kColorEmpty{1, 1, 1, 0.3f};
  static constexpr Color kColorActive{197 / 255.0f, 113 / 255.0f, 113 / 255.0f, 200 / 255.0f};
  static constexpr Color kColorNormal{1, 1, 1, 200 / 255.0f};

  void OnClicked();
  void UpdateCounter();
  void UpdateAppereance();
  void AddCountAbility(int value);
  bool UseAbility();
  void Select() { UpdateAppereance(); }
  void UnSelect() { UpdateAppereance(); }
  /// The colour the button's image shows now.
  Color CurrentColor() const;

  void Awake() override;
};

/// Marks the nuke button; adds nothing.
class AbilityButtonNuke : public AbilityButton {};
