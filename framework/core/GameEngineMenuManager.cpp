#include "framework/core/GameEngineMenuManager.h"

#include "platform/core/Engine.h"
#include "platform/core/Widget.h"

REGISTER_COMPONENT(GameEngineMenuManager) {}

void GameEngineMenuManager::ShowMenu(std::string_view menuName, float openDelay) {
  if (menuName == currentMenu) return;
  lastShownMenu = menuName;
  currentMenu = menuName;
  currentMenuOpenDelay = openDelay;
  ++showRequests;
}

GameEngineMenuManager* GameEngineMenuManager::Find() {
  Widget* w = Widget::Find("MenuManager");
  return w ? w->GetComponent<GameEngineMenuManager>() : nullptr;
}
