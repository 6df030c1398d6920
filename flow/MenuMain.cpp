/*
 * Runs the first menu: it starts the engine, switches between two backdrops as it opens and
 * closes, and routes its buttons to other menus, the audio service or dialogs. On opening it may
 * hand over at once to a menu named in the player profile; once opened, it may ask the ads consent
 * question. The quit question is tracked by quitDialog_, which OnAskQuit sets, OnQuit and
 * OnQuitCancel clear, and Update reads to decide what the back key does.
 */
#include "flow/MenuMain.h"

#include "flow/Dialog.h"
#include "flow/MenuCaptions.h"
#include "flow/MenuHeader.h"
#include "framework/core/GameEngine.h"
#include "framework/core/GameEngineMenuManager.h"
#include "framework/data/GameEngineStorage.h"
#include "framework/data/TextLocalizationExtension.h"
#include "framework/input/BackKey.h"
#include "framework/monetization/GameEngineAds.h"
#include "framework/monetization/GameEngineNewsfeed.h"
#include "framework/services/GameEngineAudio.h"
#include "framework/services/GameEngineDevice.h"
#include "level/Background.h"
#include "platform/core/Engine.h"
#include "platform/core/Widget.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progress/PlayerProfile.h"

REGISTER_COMPONENT(MenuMain) {
  t.Base<GameEngineMenu>();
  t.Field("templateDialog", &MenuMain::templateDialog);
  t.Field("labelAudio", &MenuMain::labelAudio);
  t.Field("menuMoreGames", &MenuMain::menuMoreGames);
  t.Field("menuGameMode", &MenuMain::menuGameMode);
  t.Field("menuHeader", &MenuMain::menuHeader);
  t.Field("background", &MenuMain::background);
  t.Field("backToMenus", &MenuMain::backToMenus);
  t.Field("buttonMoreGames", &MenuMain::buttonMoreGames);
  t.Field("quitDialogOpen", &MenuMain::quitDialogOpen);
  t.Operation("OnPlayClicked", &MenuMain::OnPlayClicked);
  t.Operation("OnAudioClicked", &MenuMain::OnAudioClicked);
  t.Operation("OnMoreGamesClicked", &MenuMain::OnMoreGamesClicked);
  t.Operation("OnBackClicked", &MenuMain::OnBackClicked);
  t.Operation("OnAskQuit", &MenuMain::OnAskQuit);
  t.Operation("OnQuit", &MenuMain::OnQuit);
  t.Operation("OnQuitCancel", &MenuMain::OnQuitCancel);
  t.Operation("OnTestRewarded", &MenuMain::OnTestRewarded);
  t.Operation("OnInterstitial", &MenuMain::OnInterstitial);
}

namespace {

void MainMenuClick() {
  if (GameEngineAudio* audio = GameEngineAudio::Instance()) audio->Click();
}

void SetShown(Image* image, bool shown) {
  if (image) image->widget()->SetActive(shown);
}

/// Other games show only where the build has them, not on a TV, and with a list to show.
bool MoreGamesShown(bool haveMenu) {
  // A missing configuration hides the other games, while a missing device service does not: only a
  // device that reports itself as a TV rules them out.
  const GameEngineBuildConfiguration* config = GameEngine::buildConfiguration();
  if (!config || !config->moreGamesSupported()) return false;
  if (GameEngineDevice* device = GameEngineDevice::Instance(); device && device->IsAndroidTV()) return false;
  return haveMenu;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Making and the menu cycle

void MenuMain::Awake() {
  // 1. The services first: everything below reads them.
  GameEngine::Initialize();
  // 2. The menu's own start.
  Menu::Awake();
  // 3. The main backdrop, unless the scene opens on another menu (coming back from a level to
  // the level selection): that one stands on the other backdrop from its first frame. Then the
  // buttons this build and device have.
  ShowBackdrop(true);
  if (menuManager && menuManager->intialMenu && menuManager->intialMenu.Get() != this) ShowBackdrop(false);
  // The button is only switched off here, so one that the scene leaves inactive stays that way.
  if (buttonMoreGames && !MoreGamesShown(static_cast<bool>(menuMoreGames))) buttonMoreGames->widget()->SetActive(false);
  if (menuHeader && menuHeader->buttonHome) menuHeader->buttonHome->widget()->SetActive(false);
}

void MenuMain::OnMenuOpening() {
  ShowBackdrop(true);
  Menu::OnMenuOpening();
  RefreshAudioCaption();
  // Coming back to one of the menus the main menu hands over to.
  PlayerProfile* profile = PlayerProfile::Instance();
  // MenuManager::Awake clears the same request when it runs, so only one still set by now is
  // handled here.
  if (!profile || !profile->returnToMenuAfterGame) return;
  // Copied before the reset, which destroys the string held in the profile.
  const std::string wanted = *profile->returnToMenuAfterGame;
  // Cleared before the search, so the request is used up even if no menu matches, and the next
  // opening stays on the main menu.
  profile->returnToMenuAfterGame.reset();
  for (const Ref<GameEngineMenu>& menu : backToMenus) {
    // Menus are matched by the name of their widget; empty entries are skipped and the first match
    // wins.
    if (!menu || menu->widget()->name != wanted) continue;
    // Undoes the backdrop set at the top of this method, since the menu taking over stands on the
    // other one.
    ShowBackdrop(false);
    if (menuManager) menuManager->ShowMenu(menu.Get(), true, -1);
    widget()->SetActive(false);
    return;
  }
}

void MenuMain::OnMenuOpen() {
  if (GameEngine* core = GameEngine::Instance()) core->location(kLocation);
  Menu::OnMenuOpen();
}

void MenuMain::OnMenuOpened() {
  Menu::OnMenuOpened();
  AskAdsConsent();
}

void MenuMain::AskAdsConsent() {
  GameEngineAds* ads = GameEngineAds::Instance();
  // Runs each time the menu has opened, so these checks keep the question from being repeated once
  // answered. It also waits for an ads adapter and does not stack on a consent or quit dialog.
  if (!ads || !ads->adapter || ads->adsConsentAsked() || consentDialog_ || quitDialog_) return;
  Dialog* dialog = Dialog::Make(templateDialog);
  if (!dialog) return;
  TextLocalizationExtension::SetLocalizedText(dialog->labelTitle.Get(), kConsentTitle);
  TextLocalizationExtension::SetLocalizedText(dialog->labelText.Get(), kConsentText);
  TextLocalizationExtension::SetLocalizedText(dialog->labelButtonLeft.Get(), kConsentYes);
  TextLocalizationExtension::SetLocalizedText(dialog->labelButtonRight.Get(), kConsentNo);
  // Captures nothing of this menu and looks the ads service up again when the answer comes, so the
  // callbacks hold no pointer that could go stale in between.
  auto answer = [](bool personalised) {
    if (GameEngineAds* a = GameEngineAds::Instance()) a->adsConsentPersonalised(personalised);
  };
  dialog->onLeftButton = [answer] { answer(true); };
  dialog->onRightButton = [answer] { answer(false); };
  // "No" is selected first, so confirming without choosing does not grant consent.
  dialog->initialSelectedWidget = dialog->panelButtonRight;
  consentDialog_ = dialog;
  // The dialog's own manager is preferred, with this menu's as the fallback.
  if (GameEngineMenuManager* manager = dialog->menuManager ? dialog->menuManager.Get() : menuManager.Get())
    manager->PushMenu(dialog);
}

void MenuMain::OnTestRewarded() {
  MainMenuClick();
  if (GameEngineAds* ads = GameEngineAds::Instance()) ads->ShowRewardedVideo(this, kTestTag, nullptr, nullptr);
}

void MenuMain::OnInterstitial() {
  MainMenuClick();
  if (GameEngineAds* ads = GameEngineAds::Instance()) ads->ShowInterstitial(kTestTag);
}

void MenuMain::OnMenuClosed() {
  Menu::OnMenuClosed();
  ShowBackdrop(false);
}

void MenuMain::ShowBackdrop(bool main) {
  // The main menu carries the big floating title; the header's small one stands over the
  // other menus.
  if (menuHeader && menuHeader->logo) menuHeader->logo->widget()->SetActive(!main);
  if (!background) return;
  SetShown(background->backgroundMain.Get(), main);
  SetShown(background->background.Get(), !main);
}

void MenuMain::RefreshAudioCaption() { MenuCaptions::RefreshAudio(labelAudio.Get()); }

// ---------------------------------------------------------------------------------------
// Actions

void MenuMain::OnPlayClicked() {
  MainMenuClick();
  // The click sounds even when the manager or the level selection is not set; only the switch is
  // skipped.
  if (menuManager && menuGameMode) menuManager->ShowMenu(menuGameMode.Get(), true, -1);
}

void MenuMain::OnAudioClicked() {
  MainMenuClick();
  GameEngineAudio* audio = GameEngineAudio::Instance();
  if (!audio) return;
  audio->SetMuteAllAudio(!audio->muteAllAudio());
  // Follows the toggle, so the caption is refreshed with the new state in place.
  RefreshAudioCaption();
  // Reads the state after the toggle: going from sound to mute stops the music, going back starts
  // it.
  if (audio->muteAllAudio())
    audio->StopBackgroundMusic();
  else
    audio->PlayBackgroundMusic(true);
  // The switch is a setting: kept for the next start without waiting for the quit.
  if (GameEngineStorage* storage = GameEngineStorage::Instance()) storage->Save(false, false);
}

void MenuMain::OnMoreGamesClicked() {
  MainMenuClick();
  if (menuManager && menuMoreGames) menuManager->PushMenu(menuMoreGames.Get());
}

// Only sounds the click; leaving the main menu goes through OnAskQuit.
void MenuMain::OnBackClicked() { MainMenuClick(); }

void MenuMain::OnAskQuit() {
  MainMenuClick();
  if (quitDialog_) return;  // asked already
  Dialog* dialog = Dialog::Make(templateDialog);
  if (!dialog) return;
  TextLocalizationExtension::SetLocalizedText(dialog->labelTitle.Get(), kQuitTitle);
  TextLocalizationExtension::SetLocalizedText(dialog->labelText.Get(), kQuitText);
  TextLocalizationExtension::SetLocalizedText(dialog->labelButtonLeft.Get(), kQuitButton);
  TextLocalizationExtension::SetLocalizedText(dialog->labelButtonRight.Get(), kQuitCancelButton);
  // Both callbacks capture this menu, so it has to outlive the dialog's buttons.
  dialog->onLeftButton = [this] { OnQuit(); };
  dialog->onRightButton = [this] { OnQuitCancel(); };
  // "Abort" is selected first, so a stray confirm does not end the game.
  dialog->initialSelectedWidget = dialog->panelButtonRight;
  // Flag and reference are set before the push, so the question already counts as asked while the
  // manager shows the dialog. OnQuit and OnQuitCancel must clear both together.
  quitDialogOpen = true;
  quitDialog_ = dialog;
  if (GameEngineMenuManager* manager = dialog->menuManager ? dialog->menuManager.Get() : menuManager.Get())
    manager->PushMenu(dialog);
}

void MenuMain::OnQuit() {
  quitDialogOpen = false;
  quitDialog_ = nullptr;
  Engine::Current().Quit();
}

// Forgets the dialog, which lets OnAskQuit ask again.
void MenuMain::OnQuitCancel() {
  quitDialogOpen = false;
  quitDialog_ = nullptr;
}

Dialog* MenuMain::quitDialog() const { return quitDialog_.Get(); }

// ---------------------------------------------------------------------------------------
// Keys and automatic play

void MenuMain::Update() {
  Menu::Update();
  if (GameEngineNewsfeed::IsShowingOverlay()) return;  // the newsfeed has the back key then
  // Down is checked before Take, and Take stands last in both conditions below, so the key is
  // taken only when this menu is about to act on it.
  if (!BackKey::Down()) return;
  // Back answers a question that is up with "abort", and asks it from the main menu.
  if (Dialog* dialog = quitDialog_.Get()) {
    // Goes through the dialog's right button, the same path as a click on "abort". The return
    // below applies even if the dialog is not interactable yet, so no second question can be asked
    // over it.
    if (dialog->IsInteractable() && BackKey::Take()) dialog->OnRightButtonClicked();
    return;
  }
  if (menuManager && menuManager->IsTopLevelAndOpen(this) && IsInteractable() && BackKey::Take()) OnAskQuit();
}

// Waits until this menu is open and on top, so automatic play does not press play behind a dialog
// or during a transition.
void MenuMain::UpdateAutoplay() {
  if (menuManager && menuManager->IsTopLevelAndOpen(this)) OnPlayClicked();
}
