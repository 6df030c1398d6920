#pragma once
// The level selection: every level of the build as a button on a scrolling map, joined by
// connector lines, with a bar and a percentage of the stars earned. An open level's button
// starts the level through the loading menu. When the map opens after a level it scrolls to
// the level after the next one; otherwise it glides the furthest open level into the middle. The menu object is
// named "MenuLevel" (the name the profile's `returnToMenuAfterGame` uses).
//
// The map is scene data: the buttons (ButtonLevel) are direct children of the scroll view's
// content, placed from its top left corner; a button whose level the build does not ship
// hides itself, and the content is cut short after the last shown button so the map does not
// scroll on into emptiness.

#include "flow/Menu.h"

#include <string>
#include <string_view>

class AudioSource;
class Selectable;
class ButtonLevel;
class GameEngineMenu;
class GameEngineScrollView;
class Image;
class MenuLevelLoading;
class Text;
class Widget;

class MenuGameMode : public Menu {
 public:
  // Fields, in declared order.
  /// The main menu, target of "back" (set per menu).
  Ref<GameEngineMenu> menuMain;
  /// The loading menu (set per menu).
  Ref<MenuLevelLoading> menuLevelLoading;
  /// The scrolling map; its content holds the level buttons as direct children (set per menu).
  Ref<GameEngineScrollView> scrollView;
  /// The header over the menus, whose logo fades in after a level (set per menu).
  Ref<Widget> menuHeader;
  /// The progress bar, resized horizontally.
  Ref<Image> imageProgress;
  /// Shows the percentage.
  Ref<Text> textProgress;
  /// Width of the bar at 100 % (canvas units), from the bar's own width when the menu is made.
  float maxProgressWidth = 0;
  /// The percentage the bar moves toward.
  float progress = 0;
  /// The percentage the bar shows now.
  float setProgress = 0;
  /// Played when a level is unlocked (on the same object).
  Ref<AudioSource> audioUnlock;
  /// The back button, joined to the map's buttons for focus navigation.
  Ref<Selectable> buttonBack;

  /// The bar grows by this many percent per second.
  static constexpr float kProgressSpeed = 50;

  /// Makes `name` (a direct child of the map's content) visible; false when there is none.
  bool ScrollTo(std::string_view name);
  /// Starts a level: clears the time bonus and opens the loading menu for it.
  void LoadLevel(const std::string& level, const std::string& levelReadableName, int levelIndex);
  /// A level was unlocked ahead of progress: plays the unlock sound and refreshes the map.
  void OnLevelUnlocked();
  void OnBackClicked();
  void OnOptionsClicked();

  /// The percentage of the stars earned, from the profile and the build list.
  static int ComputeProgress();
  /// The button of level `level` on the map, or null.
  ButtonLevel* FindButton(int level) const;
  /// Shows every button's state and every connector line's (opaque between open levels).
  void RefreshMap();

  void Awake() override;
  void Update() override;
  void OnMenuOpening() override;
  void OnMenuOpened() override;
  void UpdateAutoplay() override;

 private:
  Widget* Content() const;
  /// The shown direct child of the map's content named `name`, or null.
  Widget* ShownChild(std::string_view name) const;
  void RefreshLines();
  /// Joins the shown level buttons for focus navigation in map order (left and right step
  /// along the path, up leads to the back button, back leads down to the focused level) and
  /// makes the furthest open level the first control in focus.
  void LinkFocus();
  void FitContentToButtons();
  void ShowProgressBar();
  void FadeInHeaderLogo();
};
