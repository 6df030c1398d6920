/*
 * Handles the buttons of the bar above the menus: each handler plays the click sound, then passes
 * the request to the menu manager or the game center service. Awake initializes the engine before
 * Refresh reads the build configuration, refreshes once, and has Refresh run again when the app
 * config event fires. A missing service or manager makes the action do nothing further.
 */
#include "flow/MenuHeader.h"

#include "framework/core/GameEngine.h"
#include "framework/core/GameEngineMenu.h"
#include "framework/core/GameEngineMenuManager.h"
#include "framework/data/GameEngineAppConfig.h"
#include "framework/monetization/GameEngineGameCenter.h"
#include "framework/services/GameEngineAudio.h"
#include "platform/core/Widget.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

REGISTER_COMPONENT(MenuHeader) {
  t.Field("menuOptions", &MenuHeader::menuOptions);
  t.Field("buttonLeaderboards", &MenuHeader::buttonLeaderboards);
  t.Field("buttonHome", &MenuHeader::buttonHome);
  t.Field("logo", &MenuHeader::logo);
  t.Operation("Refresh", &MenuHeader::Refresh);
  t.Operation("OnMenuOptions", &MenuHeader::OnMenuOptions);
  t.Operation("OnGameCenterClicked", &MenuHeader::OnGameCenterClicked);
  t.Operation("OnHomeClicked", &MenuHeader::OnHomeClicked);
}

namespace {
void HeaderClick() {
  if (GameEngineAudio* audio = GameEngineAudio::Instance()) audio->Click();
}
}  // namespace

void MenuHeader::Awake() {
  GameEngine::Initialize();
  // The callback captures this, so the returned id is kept for OnDestroy to end the subscription
  // with.
  downloadedSubscription_ = GameEngineAppConfig::appConfigDownloadedEvent.Subscribe([this] { Refresh(); }, this);
  subscribed_ = true;
  Refresh();
}

void MenuHeader::OnDestroy() {
  // The flag, not the id, tells whether Awake ever subscribed.
  if (subscribed_) GameEngineAppConfig::appConfigDownloadedEvent.Unsubscribe(downloadedSubscription_);
  subscribed_ = false;
}

void MenuHeader::Refresh() {
  if (!buttonLeaderboards) return;
  const GameEngineBuildConfiguration* config = GameEngine::buildConfiguration();
  // A missing configuration counts as one without leaderboards. The button is only switched off
  // here, never on.
  if (!config || !config->leaderboardsSupported()) buttonLeaderboards->widget()->SetActive(false);
}

void MenuHeader::OnMenuOptions() {
  HeaderClick();
  if (GameEngineMenuManager* manager = GameEngineMenuManager::Find()) manager->ShowMenu(menuOptions.Get());
}

void MenuHeader::OnGameCenterClicked() {
  HeaderClick();
  if (GameEngineGameCenter* gameCenter = GameEngineGameCenter::Instance()) gameCenter->ShowLeaderboards();
}

void MenuHeader::OnHomeClicked() {
  HeaderClick();
  if (GameEngineMenuManager* manager = GameEngineMenuManager::Find())
    if (manager->menuMain) manager->ShowMenu(manager->menuMain.Get());
}
