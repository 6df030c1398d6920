#include "level/Hud.h"

#include "framework/services/GameEngineAudio.h"
#include "level/AbilityPanel.h"
#include "level/Game.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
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
  if (Widget* g = Widget::Find("Game")) game = g->GetComponent<Game>();
  animator = GetComponent<Animator>();
}

void Hud::OnPauseClicked() {
  if (auto* audio = GameEngineAudio::Instance()) audio->Click(false);
  if (game) game->Pause();
}

void Hud::Pause() {
  if (animator) animator->Play("HudPause", 0, 0);
}

void Hud::Resume() {
  if (animator) animator->CrossFadeInFixedTime("HudResume", 0.3f, 0);
}

void Hud::SetTimeText(const std::string& text) {
  if (labelTime) labelTime->SetText(text);
}

Animator* Hud::StarAnimator() const { return imageStarRunning ? imageStarRunning->GetComponent<Animator>() : nullptr; }

void Hud::ShowStar(int star) {
  if (!imageStarRunning) return;
  std::shared_ptr<Sprite> sprite = star == 1   ? spriteStarGold
                                   : star == 2 ? spriteStarSilver
                                   : star == 3 ? spriteStarBronze
                                               : nullptr;
  if (!sprite) {
    imageStarRunning->widget()->SetActive(false);
    return;
  }
  imageStarRunning->SetSprite(sprite);
}
