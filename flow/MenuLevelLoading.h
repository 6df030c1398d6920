#pragma once
// The loading menu: shows the chosen level's name and a gameplay hint while the level scene
// loads in the background, and hands over to the level once loading has come far enough and
// the menu's close animation has played. The level selection fills in which level to load
// and shows this menu.
//
// A level that cannot be loaded (its scene is missing or broken) does not leave the player on
// the loading screen: the menu goes back to the menu it came from.

#include "flow/Menu.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CanvasGroup;
class SceneLoadOperation;
class Text;

class MenuLevelLoading : public Menu {
 public:
  // Fields, in declared order.
  /// Gameplay hints, as texts of the localization table (set per menu).
  std::vector<std::string> hints;
  /// Shows the level's readable name.
  Ref<Text> labelLevelName;
  /// Shows a hint; its text from the scene stays for levels 1 to 3.
  Ref<Text> labelHint;
  /// Each level's own title and hint, as texts of the localization table: entry N - 1 belongs to
  /// level N (set per menu). A level without a title shows none; one without a hint of its own
  /// gets one of `hints` (or keeps the scene's, as above).
  std::vector<std::string> levelTitles;
  std::vector<std::string> levelHints;
  /// Shows the level's title under its name (may be empty).
  Ref<Text> labelLevelTitle;
  /// Scene name of the level to load ("Level_" + N).
  std::string levelName;
  /// "Level N".
  std::string levelReadableName;
  /// N.
  std::int32_t levelIndex = 0;
  /// The background load.
  std::shared_ptr<SceneLoadOperation> async;
  /// The menu's background layer.
  Ref<CanvasGroup> backgroundCanvasGroup;
  /// Alpha of the background layer; the menu's animation may change it.
  float backgroundAlpha = 1;

  /// The load hands over once it has come this far (0..1).
  static constexpr float kHandOverProgress = 0.8f;

  void OnMenuOpening() override;
  void OnMenuOpened() override;
  void OnMenuClosed() override;
  void Update() override;
  /// Waits: the level starts by itself.
  void UpdateAutoplay() override {}

 private:
  Routine LoadLevelScene();
  /// The entry of this level in a per-level list; empty when the list has none.
  const std::string& OfLevel(const std::vector<std::string>& perLevel) const;
  bool failed_ = false;
};
