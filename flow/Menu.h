#pragma once
// The game's menu base: every menu of the game derives from it. Its hooks run the base hooks.
//
// Focus: once a menu has opened it gives the focus to its first control, so that a player
// with a controller, a TV remote or the keyboard can go on at once: `initialSelectedWidget`
// (its own selectable, or the first one below it), else the first of `initialSelectables`
// that is active and interactable. A selection already inside the menu stays (a menu coming
// back to the front restores its own). A menu covered by a dialog keeps its selection and
// gets it back when the dialog has gone (GameEngineMenu::DisableNavigation / EnableNavigation).

#include "framework/core/GameEngineMenu.h"

class Menu : public GameEngineMenu {
 public:
  /// Gives the focus to the menu's first control (see above).
  void FocusInitialSelectable() override;
  void OnMenuOpened() override;
};
