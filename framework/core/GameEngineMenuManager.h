#pragma once
// The menu manager of a scene, on the scene's object "MenuManager": every menu of the scene is
// opened through it. Callers find it by that object name and ask for a menu by the menu
// object's name; the level asks it for the summary when a level ends, and never calls a menu
// itself.
//
// This is the start of the menu system, which grows it (menus with their open and close cycle,
// back links, pushed dialogs). For now a request is kept as the current menu with the delay it
// asked for, so a scene without menus plays on and callers can see what was asked.

#include "platform/core/Component.h"

#include <string>
#include <string_view>

class GameEngineMenuManager : public Component {
 public:
  /// The object name of the menu last asked for; empty until then.
  std::string lastShownMenu;
  /// The menu in front (by object name); empty when none is shown.
  std::string currentMenu;
  /// Seconds the current menu waits before it opens, as its request said.
  float currentMenuOpenDelay = 0;
  /// Requests that changed the current menu.
  int showRequests = 0;

  /// Shows the menu named `menuName` in place of the current one, after `openDelay` seconds;
  /// a request for the menu that is current already is ignored.
  void ShowMenu(std::string_view menuName, float openDelay);

  /// The manager of the loaded scenes: the one on the object "MenuManager", or null.
  static GameEngineMenuManager* Find();
};
