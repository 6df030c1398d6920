#pragma once
// Automatic play: in a debug build the game can drive itself through its menus (each menu's
// UpdateAutoplay presses what a player would), for demonstrations and as the game's own
// end-to-end run. A release build never turns it on.
//
// The game derives its singleton (`Autoplay`, template "Autoplay") from this class and tells
// the framework how to reach it with SetProvider; the menu base asks IsMenuInteractable.

#include "framework/core/GameEngineSingleton.h"

#include <functional>
#include <string>
#include <vector>

class GameEngineMenu;

class GameEngineAutoplay : public GameEngineSingletonBase {
 public:
  bool isAutoplayActive = false;
  /// Whether this build allows it (the development profile's debug flag).
  bool canAutoplayBeEnabled = false;

  /// Turns automatic play on; false (and off) outside debug builds.
  bool EnableAutoplay();
  /// Without automatic play: `allowedIfAutoplayDisabled`. With it: `menu` exists, is open,
  /// interactable and shows no spinner.
  static bool IsMenuInteractable(const GameEngineMenu* menu, bool allowedIfAutoplayDisabled);

  /// The game's instance (made on first use); null without a provider.
  static GameEngineAutoplay* Current();
  /// Whether automatic play is on, without making the instance.
  static bool IsActive();
  static void SetProvider(std::function<GameEngineAutoplay*()> provider);
  /// The arguments the application was started with; "AutoPlay" among them turns automatic
  /// play on in a debug build. Set by the application before the core starts.
  static inline std::vector<std::string> commandLineArgs;

  void Awake() override;
  void OnDestroy() override;
};

/// The singleton access for the game's class, as GameEngineGameProfile does it.
template <typename T>
class GameEngineAutoplaySingleton : public GameEngineSingleton<T, GameEngineAutoplay> {
 public:
  static inline const TemplateAttribute templateAttribute{"Autoplay"};
};
