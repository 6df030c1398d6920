#pragma once
// The pause menu of a level scene: it comes up over the level while the level is paused
// (through the HUD's pause button or a key) and goes when it resumes. Resume goes back to
// the level at normal speed, restart plays the level again from its start, and abort leaves
// for the level list in the menu scene.

#include "flow/Menu.h"

class Game;

class MenuPause : public Menu {
 public:
  /// The menu scene abort leads to, and the menu it opens there.
  static constexpr const char* kMenuScene = "Menu";
  static constexpr const char* kMenuLevel = "MenuLevel";

  /// The level controller (the object "Game").
  Ref<Game> game;
  /// Shown while the level waits for an unplugged controller: which button resumes.
  Ref<Widget> disconnectHint;

  void OnAbortClicked();
  void OnRestartClicked();
  void OnResumeClicked();

  /// Automatic play resumes the level.
  void UpdateAutoplay() override;
  void Awake() override;
  /// The controller's B resumes (Escape and P toggle the pause in the level itself).
  void Update() override;

 private:
  /// Follows the level: up while it is paused, gone once it runs again.
  void OnPauseChanged();
};
