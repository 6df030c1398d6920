#pragma once
// A button of a game mode on the level selection. It finds the player's profile, its own
// button and the scene's menu manager when it first runs and listens to the button's
// clicks; this game has a single mode, so a click changes nothing.

#include "platform/core/Component.h"

class Button;
class GameEngineMenuManager;
class PlayerProfile;

class MenuButtonGameMode : public Component {
 public:
  Ref<PlayerProfile> playerProfile;
  Ref<Button> button;
  Ref<GameEngineMenuManager> menuManager;

  void OnClicked() {}
  void Start() override;
};
