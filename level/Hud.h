#pragma once
// The level's head-up display: time left, the running star and the pause button.

#include "platform/core/Component.h"

#include <memory>
#include <string>

class Animator;
class Button;
class Game;
class Image;
class Sprite;
class Text;
class AbilityPanel;

class Hud : public Component {
 public:
  Ref<Game> game;
  /// The HUD's animator, with the states "HudPause" and "HudResume".
  Animator* animator = nullptr;
  Ref<AbilityPanel> abilityPanel;
  Ref<Button> buttonPause;
  Ref<Text> labelTime;
  /// The running star; it has its own animator ("StarBumpAnimation", "StarDoneAnimation").
  Ref<Image> imageStarRunning;
  std::shared_ptr<Sprite> spriteStarGold, spriteStarSilver, spriteStarBronze;

  void OnPauseClicked();
  void Pause();
  void Resume();

  // Written by the level controller.
  void SetTimeText(const std::string& text);
  /// The running star's animator, or null.
  Animator* StarAnimator() const;
  /// Shows the star for 1 gold, 2 silver, 3 bronze; hides it for anything else.
  void ShowStar(int star);

  void Awake() override;
};
