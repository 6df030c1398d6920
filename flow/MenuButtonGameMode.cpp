/*
 * Looks up the profile, the button and the menu manager at start and connects the button's click
 * to OnClicked.
 */
#include "flow/MenuButtonGameMode.h"

#include "framework/core/GameEngineMenuManager.h"
#include "platform/core/Widget.h"
#include "platform/ui/Button.h"
#include "progress/PlayerProfile.h"

REGISTER_COMPONENT(MenuButtonGameMode) {
  t.Field("playerProfile", &MenuButtonGameMode::playerProfile);
  t.Field("button", &MenuButtonGameMode::button);
  t.Field("menuManager", &MenuButtonGameMode::menuManager);
  t.Operation("OnClicked", &MenuButtonGameMode::OnClicked);
}

void MenuButtonGameMode::Start() {
  playerProfile = PlayerProfile::Instance();
  button = GetComponent<Button>();
  // Found by object name; without a "MenuManager" object the field keeps its value.
  if (Widget* w = Widget::Find("MenuManager")) menuManager = w->GetComponent<GameEngineMenuManager>();
  // The listener holds `this`, so it is valid only while this component lives.
  if (Button* b = button.Get()) b->onClick.AddListener([this] { OnClicked(); });
}
