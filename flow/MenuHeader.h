#pragma once
// The bar above the menus of the menu scene: the options button, the leaderboards button
// (hidden where the build has no leaderboards), the home button (hidden while the main menu
// is up) and the small logo the level selection fades in. It is no menu itself: it stays
// while the menus below it come and go.

#include "platform/core/Component.h"

#include <cstdint>

class Button;
class GameEngineMenu;
class Text;

class MenuHeader : public Component {
 public:
  /// The options menu the options button shows.
  Ref<GameEngineMenu> menuOptions;
  Ref<Button> buttonLeaderboards;
  Ref<Button> buttonHome;
  /// Text with an animator; faded in by the level selection.
  Ref<Text> logo;

  /// Hides the leaderboards button when the build configuration has no leaderboards.
  void Refresh();
  /// Shows the options menu on the scene's menu manager.
  void OnMenuOptions();
  /// Shows the leaderboards.
  void OnGameCenterClicked();
  /// Back to the main menu (the manager's `menuMain`).
  void OnHomeClicked();

  void Awake() override;
  void OnDestroy() override;

 private:
  std::uint64_t downloadedSubscription_ = 0;
  bool subscribed_ = false;
};
