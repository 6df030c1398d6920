#pragma once
// The menu manager of a scene, on the scene's object "MenuManager": every menu of the scene is
// opened and closed through it. It keeps the menu in front (`CurrentMenu`), a back link per
// menu for BackMenu, and the stack of menus covered by pushed menus (dialogs).
//
//   ShowMenu   replaces the current menu (which closes by its animation); sets the new one's
//              back link to the old one unless that would make a loop
//   PushMenu   opens a menu over the current one, which stays visible but takes no input
//   PopMenu    closes a pushed menu and gives the front back to the menu below it
//   BackMenu   shows the current menu's back link
//
// Opening may wait `openDelayTime` (or an override) in unscaled time, so a menu shown while
// the game is paused still opens; a delay belongs to the menu it was started for and ends
// when that menu is replaced or popped first.
//
// The level asks for its summary by the menu object's name; the manager of the running scene
// is `menuManager` (or Find()).

#include "framework/core/GameEngineMenu.h"
#include "platform/core/Component.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class SceneLoadOperation;

class GameEngineMenuManager : public Component {
 public:
  using Callback = GameEngineMenu::Callback;

  GameEngineMenuManager();
  ~GameEngineMenuManager() override;

  // Fields, in declared order.
  bool isMainMenu = false;
  /// The menu in front; null when no menu is shown.
  Ref<GameEngineMenu> CurrentMenu;
  /// Shown when the manager first runs (scene data; the game may change it at creation).
  Ref<GameEngineMenu> intialMenu;
  /// Seconds before that first menu opens.
  float initalMenuOpenDelayTime = 0;
  Ref<Widget> lastSelectedWidget;
  /// Optional loading overlay: switched off at creation, on by StartGame.
  Ref<Widget> canvasLoading;
  Ref<GameEngineMenu> menuOptions, menuPlayerProfile, menuLeaderboard, menuFriends, menuWheel, menuGameMode, menuMain;
  /// Object name of the last menu given to ShowMenu.
  std::string lastShownMenu;
  /// The scene load started by StartGame.
  std::shared_ptr<SceneLoadOperation> async;
  /// The menu that called StartGame.
  Ref<GameEngineMenu> caller;
  /// Menus covered by pushed menus, most recent last.
  std::vector<Ref<GameEngineMenu>> popMenus;

  /// The manager of the current scene (set when a manager is created).
  static GameEngineMenuManager* menuManager();
  /// The manager of the loaded scenes: `menuManager`, else the one on the object
  /// "MenuManager"; null when there is none.
  static GameEngineMenuManager* Find();

  /// Replaces the current menu by `menu` (null: close it and show nothing). With
  /// `setPrevious`, `menu`'s back link becomes the old menu unless that makes a loop;
  /// `overrideOpenMenuTime` -1 means the menu's own `openDelayTime`.
  void ShowMenu(GameEngineMenu* menu, bool setPrevious = true, float overrideOpenMenuTime = -1,
                Callback onMenuOpen = {}, Callback onMenuOpened = {}, Callback onMenuClose = {},
                Callback onMenuClosed = {});
  /// As above with the back link set and the menu's own delay.
  void ShowMenu(GameEngineMenu* menu, Callback onMenuOpen, Callback onMenuOpened = {}, Callback onMenuClose = {},
                Callback onMenuClosed = {});
  /// Shows the scene's menu whose object is named `menuName`, opening after `openDelay`
  /// seconds; false (and a warning) when the scene has no such menu.
  bool ShowMenu(std::string_view menuName, float openDelay);
  /// Opens `menu` over the current one, which stays open but takes no input.
  void PushMenu(GameEngineMenu* menu, Callback onMenuOpen = {}, Callback onMenuOpened = {}, Callback onMenuClose = {},
                Callback onMenuClosed = {});
  /// Closes a pushed menu; when it is in front, the menu below it comes back to the front.
  void PopMenu(GameEngineMenu* popMenu);
  /// Shows the current menu's back link (none: closes the current menu).
  void BackMenu();
  /// Starts `menu`'s open animation now or after the delay (-1: its `openDelayTime`).
  void OpenMenu(GameEngineMenu* menu, float overrideOpenMenuTime);
  /// Opens the menu whose delay has ended, when it is still the current menu.
  void DelayedOpenMenu();
  /// Whether `menu` is met following back links from `menuChain` (itself included).
  static bool MenuChainContains(const GameEngineMenu* menuChain, const GameEngineMenu* menu);
  GameEngineMenu* GetPreviousMenu() const { return nullptr; }
  /// `menu` reports open, is active, is the current menu and is not closing.
  bool IsTopLevelAndOpen(const GameEngineMenu* menu) const;
  /// Loads `sceneName` in the background as the only scene and activates it once loaded.
  void StartGame(GameEngineMenu* caller_, const std::string& sceneName, bool showLoadingCanvas);
  /// Adds "CurrentMenu" (the current menu's location, when there is one) and "Location"
  /// (the application core's location).
  static void AddMenuLocationData(std::map<std::string, std::string>& dict);

  /// The menu a pending delayed open belongs to; null when none is pending.
  GameEngineMenu* DelayedMenu() const { return delayedMenu_.Get(); }
  /// Unscaled seconds before the pending delayed open.
  float DelayedOpenTimeLeft() const { return delayedOpenLeft_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  /// Starts closing `menu` (steps of ShowMenu and PopMenu).
  void Close(GameEngineMenu* menu);
  void CancelDelayedOpen(const GameEngineMenu* menu);

  Ref<GameEngineMenu> delayedMenu_;
  /// Names asked for by ShowMenu that the scene has no menu for (warned once each).
  std::vector<std::string> missingMenus_;
  float delayedOpenLeft_ = 0;
};
