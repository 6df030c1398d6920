#pragma once
// The game's menu manager. When a scene starts it brings up the application core and sets
// the music: full volume in the menu
// scene "Menu" (where, coming back from a level, the level selection opens first instead of
// the scene's first menu), dimmed to 0.3 in the levels, and starts it when none plays.

#include "framework/core/GameEngineMenuManager.h"

class MenuManager : public GameEngineMenuManager {
 public:
  /// The level selection (scene data).
  Ref<GameEngineMenu> menuLevel;

  /// The scene that is the menu scene.
  static constexpr const char* kMenuScene = "Menu";
  /// What the profile's `returnToMenuAfterGame` names to come back to the level selection.
  static constexpr const char* kMenuLevel = "MenuLevel";
  /// Music volume in the menu scene and in a level; seconds of the fade to it.
  static constexpr float kMenuMusicVolume = 1.0f;
  static constexpr float kLevelMusicVolume = 0.3f;
  static constexpr float kMusicFadeTime = 1.0f;

  void Awake() override;
};
