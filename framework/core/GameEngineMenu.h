#pragma once
// The base of every menu: a full-screen panel with a canvas group and an animator, opened
// and closed only through the scene's GameEngineMenuManager. A menu walks through a fixed
// cycle, each step with a hook the game's menus extend (calling the base first):
//
//   Opening  the manager chose it                         OnMenuOpening
//   Open     its animator entered the open state          OnMenuOpen,   then onMenuOpen
//   Opened   the open state has played once               OnMenuOpened, then onMenuOpened
//   Closing  the manager closes it ("IsOpen" false)       OnMenuClosing
//   Close    its animator entered the close state         OnMenuClose,  then onMenuClose
//   Closed   its animator left the close state            OnMenuClosed, then onMenuClosed
//
// The animation itself is content: the animator controller has the bool parameters
// "IsOpen" and "DidOpen", a state "Closed", the behaviour GameEngineMenuAnimationBehaviourOpen
// on its open state and GameEngineMenuAnimationBehaviourClose on its close state (see
// docs/menus.md). A menu with `openImmediateAndSkipAnimation`, without an animator or with
// one that misses part of that contract opens and closes at once (the last two log one
// warning naming the object); it never waits for an animation that cannot come.
//
// The callbacks are given by the caller of ShowMenu / PushMenu and replaced at each call.
// An immediate menu opens without the caller's open callbacks; its close callbacks run.

#include "framework/core/MenuState.h"
#include "platform/core/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Animator;
class AudioClip;
class CanvasGroup;
class GameEngineMenuManager;
class GameEnginePanelSpinner;
class Selectable;
class Widget;
enum class NavigationMode;

class GameEngineMenu : public Component {
 public:
  using Callback = std::function<void()>;

  GameEngineMenu();
  ~GameEngineMenu() override;

  // Fields, in declared order.
  /// The panel's animator, found on the same object when the menu is created.
  Ref<Animator> _animator;
  /// Switched off when the menu is created (scene data).
  std::vector<Ref<Widget>> associatedWidgets;
  /// Found on the same object when the menu is created.
  Ref<CanvasGroup> _canvasGroup;
  /// Seconds (unscaled) before the open animation starts when the caller gives no override.
  float openDelayTime = 0;
  /// Open and close without animation.
  bool openImmediateAndSkipAnimation = false;
  /// Canvas alpha applied when the menu starts opening and after it closed.
  float initialCanvasAlpha = 1;
  /// Played by the open animation's sound event.
  std::shared_ptr<AudioClip> audioClipOpen;
  /// When false, opening this menu gives the newsfeed a chance to show.
  bool dontShowNewsFeed = false;
  /// Reported to the application core, the ads and the analytics when the menu has opened.
  std::string location;
  /// Controls a controller may select first (focus navigation).
  std::vector<Ref<Selectable>> initialSelectables;
  /// The control to select first with a controller; dialogs set it.
  Ref<Widget> initialSelectedWidget;
  /// Back link: the menu BackMenu returns to.
  Ref<GameEngineMenu> previousMenu;
  /// The control that was selected when navigation was switched off.
  Ref<Widget> lastSelectedWidget;
  /// True from EnableNavigation until the end of that frame; key handlers ignore input then.
  bool navigationJustEnabled = false;
  bool menuDidOpen = false;
  bool spinnerActive = false;
  /// The busy indicator over the menu; null when hidden.
  Ref<GameEnginePanelSpinner> panelSpinner;
  /// Seconds (unscaled) before the spinner hides itself; not counted when 0 or less.
  float spinnerTimeout = 0;
  Callback onMenuOpen, onMenuOpened, onMenuClose, onMenuClosed;
  /// On the way to Closed.
  bool IsClosing = false;
  /// Whether the close hooks already ran in this cycle.
  bool onMenuCloseCalled = false;
  bool onMenuClosedCalled = false;
  bool _notificationsEnabled = false;
  MenuState menuState = MenuState::Closed;
  bool IsOpened = false;
  /// A pop arrived while the menu was still opening: close once it has opened.
  bool requestClosing = false;
  /// The scene's manager (the object "MenuManager").
  Ref<GameEngineMenuManager> menuManager;
  bool showCloudInterstitial = false;
  /// Seconds (unscaled) since the menu last started opening.
  float timeSinceOpenMenu = 0;

  /// A spinner is shown on some menu.
  static inline bool anySpinnerActive = false;

  // Services a menu asks when it opens; set by those services, unset means "no".
  /// Whether an interstitial should show at a location (the ads service).
  static inline std::function<bool(const std::string& location)> shouldShowInterstitial;
  /// Shows the interstitial for a location (the ads service).
  static inline std::function<void(const std::string& location)> showInterstitial;
  /// Gives the newsfeed a chance to show its picture.
  static inline std::function<void()> showNewsfeed;

  // Open flag.
  /// Whether the menu is open or on its way there. Animated: the animator's "IsOpen" (false
  /// while the animator is not initialised); otherwise the flag the menu keeps itself.
  bool IsOpen() const;
  /// Opens (true) or closes (false) the menu: sets "IsOpen", or with an immediate (or
  /// unanimated) menu runs the open or close hooks at once.
  void SetIsOpen(bool value);

  /// Active in the scene, its canvas group takes input, and no spinner is shown.
  bool IsInteractable() const;
  static bool IsAnySpinnerActive() { return anySpinnerActive; }
  /// Whether open and close run through the animator (false: at once, without animation).
  bool IsAnimated() const;

  void AddInitialSelectable(Selectable* selectable);
  void RemoveInitialSelectable(Selectable* selectable);
  /// Plays `audioClipOpen` at full volume when there is one and the menu reports open
  /// (called by an event of the open animation).
  void OnMenuAudioAnimationEvent();
  virtual void FocusInitialSelectable() {}
  /// Switches the animator off.
  void DisableMenuAnimator();

  // Overridable operations, in slot order.
  /// Drives the menu while automatic play is on (late in each frame, while interactable).
  virtual void UpdateAutoplay() {}
  virtual void OnMenuPreOpen() {}
  virtual void OnMenuOpening();
  virtual void OnMenuClosing();
  virtual void OnMenuOpen();
  virtual void OnMenuOpened();
  virtual void OnMenuClose();
  virtual void OnMenuClosed();
  /// Covered by a pushed menu: remembers the selection and stops navigation into the menu.
  virtual void DisableNavigation();
  /// Front again: restores navigation and the selection.
  virtual void EnableNavigation();
  virtual void OnMenuPop(GameEngineMenu* /*popedMenu*/) {}
  /// The pushed `popedMenu` above this one was popped; this menu is in front again.
  virtual void OnMenuPoped(GameEngineMenu* /*popedMenu*/) {}
  /// This menu is about to be covered by a pushed menu.
  virtual void OnMenuPush() {}
  /// This menu has been covered by a pushed menu.
  virtual void OnMenuPushed() {}
  virtual void SkipOpenAnimation() {}
  /// Shows the busy indicator (template "GameEnginePanelSpinner") with `text` (empty: keep
  /// the template's), hiding itself after `timeout` seconds when that is positive. The menu
  /// takes no input meanwhile.
  virtual void ShowSpinner(std::string_view text = {}, float timeout = 0);
  /// With a spinner shown: new text (when given) and timeout (unless -1).
  virtual void UpdateSpinner(std::string_view text = {}, float timeout = -1);
  virtual void HideSpinner();
  virtual bool IsSpinnerActive() const;
  /// Asks the scene's manager to pop this menu.
  virtual void PopMenu();
  virtual void OnReceivedRoomListUpdate() {}

  // Steps of the cycle, run by the manager and the animator behaviours: each sets the state,
  // runs the hook and then the caller's callback.
  void RunOpening();
  void RunOpen(bool withCallback = true);
  void RunOpened(bool withCallback = true);
  void RunClosing();
  /// Steps 5 and 6 each run once per cycle (onMenuCloseCalled, onMenuClosedCalled).
  void RunClose(bool withCallback = true);
  void RunClosed(bool withCallback = true);

  void Awake() override;
  void Update() override;
  void LateUpdate() override;

 private:
  friend class GameEngineMenuManager;
  bool CheckAnimatorContract();
  void SetInput(bool on);

  /// The open flag of a menu without animation (and the last value given to SetIsOpen).
  bool isOpen_ = false;
  /// Whether the animator keeps the contract; checked when the menu is created.
  bool animated_ = false;
  /// Set while the manager switches the object on, so a first Awake then does not hide it.
  bool showing_ = false;
  /// Navigation modes saved by DisableNavigation.
  struct SavedNavigation {
    Ref<Selectable> selectable;
    NavigationMode mode;
  };
  std::vector<SavedNavigation> savedNavigation_;
};
