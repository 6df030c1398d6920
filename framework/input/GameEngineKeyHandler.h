#pragma once
// Placed on a UI object of a menu: when one of its actions goes down (by name in `keys`, by
// id in `actionIDs`) and all of its conditions hold, it fires `onKeyDown` (and, when set, its
// button's click and the click sound). Several matching entries fire several times.
//
// On a build without keyboard support a handler listening for the cancel action also answers
// the device's back key: Escape, or a controller's B or Back. That path skips only the
// "this object is selected" condition; every other condition still holds, so one back press
// never reaches a menu under a dialog, a menu still closing or a menu behind the newsfeed.

#include "framework/input/GameEngineInputActionID.h"
#include "platform/core/Component.h"
#include "platform/ui/UIEvent.h"

#include <string>
#include <vector>

class Button;
class CanvasGroup;
class GameEngineMenu;
class GameEngineMenuManager;
class GameEngineSnapScrollView;
class RectTransform;
class Selectable;
class Widget;

class GameEngineKeyHandler : public Component {
 public:
  /// The keys the device's back key stands for.
  static constexpr const char* kBackKeys[] = {"escape", "button b", "button back"};

  // Fields, in declared order (the public ones are set in the menu data).
  bool onlyIfSelected = true;
  bool onlyIfInteractable = true;
  bool onlyIfMenuIsInteractable = true;
  bool onlyIfMenuIsTopLevel = true;
  bool onlyIfParentsAreInteractable = false;
  std::vector<Ref<Selectable>> onlyIfSelectablesAreInteractable;
  std::vector<Ref<Widget>> onlyIfWidgetsAreActive;
  std::vector<Ref<Widget>> onlyIfWidgetsAreNotActive;
  std::vector<Ref<Widget>> onlyIfWidgetsHaveFocus;
  Ref<RectTransform> onlyIfPanelIsSelected;
  bool clickSound = false;
  std::vector<std::string> keys;
  std::vector<GameEngineInputActionID> actionIDs;
  bool invokeFromButton = false;
  UIEvent onKeyDown;

  /// Whether the handler answers the device back key (set when it is created).
  bool checksBackKey() const { return checkAndroidBackKey; }

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  /// Steps 2 to 12 of a frame: the conditions; `skipSelected` leaves out the first one.
  bool ConditionsHold(bool skipSelected) const;
  void Fire(bool fromButton);
  void FindMenu();

  Ref<GameEngineSnapScrollView> snapScrollView;
  Ref<Selectable> snapScrollViewSelectable;
  Ref<GameEngineMenu> menu;
  Ref<CanvasGroup> menuCanvasGroup;
  Ref<Selectable> selectable;
  Ref<Button> button;
  GameEngineMenuManager* menuManager = nullptr;
  bool checkAndroidBackKey = false;
};
