/*
 * Lets the player change quality, audio and ads consent, and shows the current state of each in a
 * caption. Each change follows one pattern: sound the click, change the service if it is there,
 * then rebuild all captions from the services. The menu keeps no copy of a setting, so the
 * captions cannot drift from what the services hold.
 */
#include "flow/MenuOptions.h"

#include "flow/MenuCaptions.h"
#include "framework/core/GameEngineMenuManager.h"
#include "framework/data/GameEngineStorage.h"
#include "framework/data/TextLocalizationExtension.h"
#include "framework/input/BackKey.h"
#include "framework/monetization/GameEngineAds.h"
#include "framework/monetization/GameEngineNewsfeed.h"
#include "framework/services/GameEngineAudio.h"
#include "framework/services/GameEngineQuality.h"
#include "platform/input/Input.h"
#include "platform/ui/Text.h"

REGISTER_COMPONENT(MenuOptions) {
  t.Base<GameEngineMenu>();
  t.Field("labelQuality", &MenuOptions::labelQuality);
  t.Field("labelAudio", &MenuOptions::labelAudio);
  t.Field("labelAdsConsent", &MenuOptions::labelAdsConsent);
  t.Operation("RefreshCaptions", &MenuOptions::RefreshCaptions);
  t.Operation("OnQualityClicked", &MenuOptions::OnQualityClicked);
  t.Operation("OnAudioClicked", &MenuOptions::OnAudioClicked);
  t.Operation("OnBackClicked", &MenuOptions::OnBackClicked);
  t.Operation("OnAdsConsentClicked", &MenuOptions::OnAdsConsentClicked);
}

namespace {

void OptionsClick() {
  if (GameEngineAudio* audio = GameEngineAudio::Instance()) audio->Click();
}

/// Settings are kept for the next start without waiting for the quit (a delayed save).
void KeepSettings() {
  if (GameEngineStorage* storage = GameEngineStorage::Instance()) storage->Save(false, false);
}

}  // namespace

// The captions are rebuilt on each opening because settings can change elsewhere, such as with the
// main menu's audio button.
void MenuOptions::OnMenuOpen() {
  Menu::OnMenuOpen();
  RefreshCaptions();
}

void MenuOptions::RefreshCaptions() {
  MenuCaptions::RefreshAudio(labelAudio.Get());
  MenuCaptions::RefreshQuality(labelQuality.Get());
  const GameEngineAds* ads = GameEngineAds::Instance();
  // Without an ads service the caption reads as not personalised.
  TextLocalizationExtension::SetLocalizedText(
      labelAdsConsent.Get(), ads && ads->adsConsentPersonalised() ? kAdsPersonalised : kAdsNotPersonalised);
}

void MenuOptions::OnAdsConsentClicked() {
  OptionsClick();
  // The call without an argument reads the choice and the one with an argument stores it, so this
  // flips yes to no and back.
  if (GameEngineAds* ads = GameEngineAds::Instance()) ads->adsConsentPersonalised(!ads->adsConsentPersonalised());
  RefreshCaptions();
}

void MenuOptions::OnQualityClicked() {
  OptionsClick();
  if (GameEngineQuality* quality = GameEngineQuality::Instance()) quality->NextQualityLevel(false);
  // Comes after the level has changed, so the save is requested with the new quality in place.
  KeepSettings();
  RefreshCaptions();
}

void MenuOptions::OnAudioClicked() {
  OptionsClick();
  if (GameEngineAudio* audio = GameEngineAudio::Instance()) {
    audio->SetMuteAllAudio(!audio->muteAllAudio());
    // Tests the state after the toggle, so the music stops when sound was just switched off and
    // starts when it was switched on.
    if (audio->muteAllAudio())
      audio->StopBackgroundMusic();
    else
      audio->PlayBackgroundMusic(true);
  }
  KeepSettings();
  RefreshCaptions();
}

void MenuOptions::OnBackClicked() {
  OptionsClick();
  if (menuManager) menuManager->BackMenu();
}

void MenuOptions::Update() {
  Menu::Update();
  if (GameEngineNewsfeed::IsShowingOverlay()) return;  // the newsfeed has the back key then
  // The order matters: Take comes last, so the key is left for others unless this menu is on top,
  // open and interactable.
  if (BackKey::Down() && menuManager && menuManager->IsTopLevelAndOpen(this) && IsInteractable() && BackKey::Take())
    OnBackClicked();
}

// Automatic play has nothing to do here, so it leaves by the same path as the back button.
void MenuOptions::UpdateAutoplay() {
  if (menuManager && menuManager->IsTopLevelAndOpen(this)) OnBackClicked();
}
