/*
 * Focuses a menu's first control once it has opened.
 */
#include "flow/Menu.h"

#include "framework/input/FocusInput.h"
#include "platform/core/Widget.h"

REGISTER_COMPONENT(Menu) { t.Base<GameEngineMenu>(); }

void Menu::OnMenuOpened() {
  GameEngineMenu::OnMenuOpened();
  // Checked after the base hook, so a closing menu takes no focus.
  if (menuState == MenuState::Opened && !IsClosing) FocusInitialSelectable();
}

void Menu::FocusInitialSelectable() {
  FocusInput::FocusOpenedMenu(widget(), initialSelectedWidget.Get(), initialSelectables);
}
