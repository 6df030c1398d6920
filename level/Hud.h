#pragma once
// The level's head-up display: time left, the running star and the pause button. The level
// controller writes the label and the star; it plays only with a complete HUD (the scene must
// supply the button, the label, the star with its animator and the three star pictures).

#include "level/ReachableStar.h"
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
  /// Cross-fade into "HudResume", seconds.
  static constexpr float kResumeFadeTime = 0.3f;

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
  /// The running star's animator.
  Animator* StarAnimator() const { return starAnimator_; }
  /// Shows the picture of a gold, silver or bronze star; hides the star for none.
  void ShowStar(ReachableStar star);
  /// Everything the scene must supply is there (known once the HUD has woken).
  bool IsComplete() const { return complete_; }

  void Awake() override;

 private:
  Animator* starAnimator_ = nullptr;
  bool complete_ = false;
};
