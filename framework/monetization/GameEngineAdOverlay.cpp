/*
 * Runs the full-screen ad placeholders and the banner placeholder. A full-screen one calls Take on
 * Awake, which stores the selection and the menu's input state before it silences and locks the
 * game; its button handler then calls GiveBack, reports to GameEngineAds and destroys the widget.
 * The holding flag ties both ends together: the handlers and OnDestroy check it first, so a second
 * click or the destruction that follows finds nothing left to do. The banner takes nothing from
 * the game and only keeps itself last among its siblings.
 */
#include "framework/monetization/GameEngineAdOverlay.h"

#include "framework/core/GameEngineAutoplay.h"
#include "framework/core/GameEngineMenu.h"
#include "framework/core/GameEngineMenuManager.h"
#include "framework/monetization/GameEngineAds.h"
#include "framework/monetization/GameEngineBannerCanvas.h"
#include "framework/monetization/GameEngineInterstitialCanvas.h"
#include "framework/monetization/GameEngineRewardedCanvas.h"
#include "framework/services/GameEngineAudio.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/Widget.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"

REGISTER_COMPONENT(GameEngineAdOverlay) {
  t.Field("lastSelectedWidget", &GameEngineAdOverlay::lastSelectedWidget);
  t.Field("wasInteractable", &GameEngineAdOverlay::wasInteractable);
}
REGISTER_COMPONENT(GameEngineInterstitialCanvas) {
  t.Base<GameEngineAdOverlay>();
  t.Operation("OnClick", &GameEngineInterstitialCanvas::OnClick);
}
REGISTER_COMPONENT(GameEngineRewardedCanvas) {
  t.Base<GameEngineAdOverlay>();
  t.Operation("OnClickComplete", &GameEngineRewardedCanvas::OnClickComplete);
  t.Operation("OnClickAbort", &GameEngineRewardedCanvas::OnClickAbort);
}
REGISTER_COMPONENT(GameEngineBannerCanvas) { t.Field("updateTime", &GameEngineBannerCanvas::updateTime); }
REGISTER_COMPONENT(GameEngineBannerAffectedArea) {}

namespace {

// Null without a menu manager, a current menu or a canvas group; the overlay then leaves menu
// input alone.
CanvasGroup* FrontMenuGroup() {
  GameEngineMenuManager* manager = GameEngineMenuManager::Find();
  GameEngineMenu* menu = manager ? manager->CurrentMenu.Get() : nullptr;
  return menu ? menu->_canvasGroup.Get() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Taking the game and giving it back

void GameEngineAdOverlay::Take() {
  // A second pass would record the state the overlay itself made: interactable would be read as
  // false, and GiveBack would leave the menu locked.
  if (holding_) return;
  holding_ = true;
  // 1. The selection.
  EventSystem* events = EventSystem::current();
  lastSelectedWidget = events ? events->currentSelectedGameObject() : nullptr;
  // 2. Silence.
  AudioListener::SetVolume(0);
  // 3. A full-screen ad is up.
  if (GameEngineAds* ads = GameEngineAds::Instance()) ads->WillShowInterstitial();
  // 4. The menu in front takes no input meanwhile.
  if (CanvasGroup* group = FrontMenuGroup()) {
    // The group itself is remembered, because another menu may be the current one by the time the
    // overlay gives back.
    menuGroup_ = group;
    wasInteractable = group->interactable;
    group->interactable = false;
  }
}

void GameEngineAdOverlay::GiveBack() {
  if (!holding_) return;
  // Cleared before the work, so a call that arrives while the selection is being restored returns
  // at once.
  holding_ = false;
  // 1. The selection as it was.
  if (EventSystem* events = EventSystem::current(); events && lastSelectedWidget)
    events->SetSelectedGameObject(lastSelectedWidget.Get());
  // 2. The menu takes input as it did before.
  if (CanvasGroup* group = menuGroup_.Get()) group->interactable = wasInteractable;
  menuGroup_ = nullptr;
  // 3. The volume the player's settings ask for.
  if (GameEngineAudio::IsAwake()) {
    if (GameEngineAudio* audio = GameEngineAudio::Instance()) audio->ApplyAudioSettings();
  } else {
    // Without the audio service there are no settings to apply, and the zero volume set by Take
    // would remain.
    AudioListener::SetVolume(1);
  }
}

void GameEngineAdOverlay::OnDestroy() {
  // A scene change that takes the overlay away gives the game back too.
  if (!holding_) return;
  GiveBack();
  // Only an overlay that no button ended gets here. The hide event answers the show event raised
  // in Take.
  if (GameEngineAds* ads = GameEngineAds::IsAwake() ? GameEngineAds::Instance() : nullptr) ads->WillHideInterstitial();
}

// ---------------------------------------------------------------------------------------
// Interstitial placeholder

void GameEngineInterstitialCanvas::Awake() { Take(); }

void GameEngineInterstitialCanvas::OnClick() {
  if (!holding()) return;
  GiveBack();
  if (GameEngineAds* ads = GameEngineAds::Instance()) {
    // The spacing between interstitials is measured from the moment the ad is dismissed, not from
    // when it came up.
    ads->lastInterstitialAd = GameEngineAds::Now();
    ads->WillHideInterstitial();
    ads->DidShowInterstitial();
  }
  Destroy(widget());
}

// ---------------------------------------------------------------------------------------
// Rewarded placeholder

void GameEngineRewardedCanvas::Awake() { Take(); }

void GameEngineRewardedCanvas::OnClickComplete() { End(true); }
void GameEngineRewardedCanvas::OnClickAbort() { End(false); }

void GameEngineRewardedCanvas::End(bool completed) {
  if (!holding()) return;
  GiveBack();
  if (GameEngineAds* ads = GameEngineAds::Instance()) {
    // Reported after GiveBack, so the completion hook already finds selection, menu input and
    // volume restored.
    ads->RewardedInterstitialComplete(completed);
    ads->WillHideInterstitial();
  }
  Destroy(widget());
}

void GameEngineRewardedCanvas::Update() {
  if (!holding() || !GameEngineAutoplay::IsActive()) return;
  // During autoplay the abort roll is made only when the completion roll misses, and the return
  // keeps both from ending the same ad.
  if (Random::Range(0, 100) <= 4) {
    OnClickComplete();
    return;
  }
  if (Random::Range(0, 100) <= 4) OnClickAbort();
}

// ---------------------------------------------------------------------------------------
// Banner placeholder

void GameEngineBannerCanvas::Update() {
  updateTime -= Time::deltaTime();
  if (updateTime >= 0) return;
  updateTime = 0.1f;
  // Repeated about every 0.1 seconds, because siblings added in the meantime would otherwise come
  // after the banner.
  transform()->SetAsLastSibling();
}
