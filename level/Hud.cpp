/*
 * Shows a level's time, star and pause state and passes the pause button on to the level
 * controller. Awake finds the controller and both animators and notes in complete_ whether the
 * required parts are there. The display methods use those parts unchecked, so they need a HUD
 * whose IsComplete is true.
 */
#include "level/Hud.h"

#include "framework/services/GameEngineAudio.h"
#include "level/AbilityPanel.h"
#include "level/Game.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

REGISTER_COMPONENT(Hud) {
  t.Field("abilityPanel", &Hud::abilityPanel);
  t.Field("buttonPause", &Hud::buttonPause);
  t.Field("labelTime", &Hud::labelTime);
  t.Field("imageStarRunning", &Hud::imageStarRunning);
  t.Field("spriteStarGold", &Hud::spriteStarGold);
  t.Field("spriteStarSilver", &Hud::spriteStarSilver);
  t.Field("spriteStarBronze", &Hud::spriteStarBronze);
  t.Operation("OnPauseClicked", &Hud::OnPauseClicked);
  t.Operation("Pause", &Hud::Pause);
  t.Operation("Resume", &Hud::Resume);
}

void Hud::Awake() {
  // The level controller is optional: a HUD shown outside a level has nobody to pause.
  if (Widget* g = Widget::Find("Game")) game = g->GetComponent<Game>();
  animator = GetComponent<Animator>();
  // Without the star image starAnimator_ stays null, and the check below then covers both.
  if (imageStarRunning) starAnimator_ = imageStarRunning->GetComponent<Animator>();
  // abilityPanel is not on this list, so a HUD without one can still be complete.
  complete_ = RequireReferences(*this, "animator (an Animator on the HUD)", animator, "buttonPause", buttonPause,
                                "labelTime", labelTime, "imageStarRunning", imageStarRunning,
                                "imageStarRunning's Animator", starAnimator_, "spriteStarGold", spriteStarGold,
                                "spriteStarSilver", spriteStarSilver, "spriteStarBronze", spriteStarBronze);
}

// The click goes to Game::Pause, not to the HUD's own Pause, which only plays the animation. The
// click sound does not depend on a controller being there.
void Hud::OnPauseClicked() {
  if (auto* audio = GameEngineAudio::Instance()) audio->Click(false);
  if (game) game->Pause();
}

void Hud::Pause() { animator->Play("HudPause", 0, 0); }

void Hud::Resume() { animator->CrossFadeInFixedTime("HudResume", kResumeFadeTime, 0); }

void Hud::SetTimeText(const std::string& text) { labelTime->SetText(text); }

void Hud::ShowStar(ReachableStar star) {
  switch (star) {
    case ReachableStar::Gold:
      imageStarRunning->SetSprite(spriteStarGold);
      break;
    case ReachableStar::Silver:
      imageStarRunning->SetSprite(spriteStarSilver);
      break;
    case ReachableStar::Bronze:
      imageStarRunning->SetSprite(spriteStarBronze);
      break;
    case ReachableStar::None:
      // The other cases swap the picture only; they do not switch a hidden star back on.
      imageStarRunning->widget()->SetActive(false);
      break;
  }
}
