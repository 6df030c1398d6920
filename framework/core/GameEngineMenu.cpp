/*
 * Takes one menu panel through its open and close cycle. Awake hides the panel and decides whether
 * its animator is usable; SetIsOpen then either sets the animator's "IsOpen" bool, leaving the
 * state behaviours to call the Run steps, or calls those steps itself. Each Run step sets the
 * state, calls the hook and then the caller's callback. The hooks and the spinner share the canvas
 * group's input flags, so the last of them to run decides whether the panel takes input.
 */
#include "framework/core/GameEngineMenu.h"

#include "framework/core/GameEngine.h"
#include "framework/core/GameEngineAutoplay.h"
#include "framework/core/GameEngineMenuAnimationBehaviour.h"
#include "framework/core/GameEngineMenuManager.h"
#include "framework/core/GameEnginePanelSpinner.h"
#include "framework/input/GameEngineFocusable.h"
#include "framework/services/GameEngineAudio.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/core/Widget.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

#include <algorithm>

REGISTER_COMPONENT(GameEngineMenu) {
  t.Field("associatedWidgets", &GameEngineMenu::associatedWidgets);
  t.Field("openDelayTime", &GameEngineMenu::openDelayTime);
  t.Field("openImmediateAndSkipAnimation", &GameEngineMenu::openImmediateAndSkipAnimation);
  t.Field("initialCanvasAlpha", &GameEngineMenu::initialCanvasAlpha);
  t.Field("audioClipOpen", &GameEngineMenu::audioClipOpen);
  t.Field("dontShowNewsFeed", &GameEngineMenu::dontShowNewsFeed);
  t.Field("location", &GameEngineMenu::location);
  t.Field("initialSelectables", &GameEngineMenu::initialSelectables);
  t.Field("initialSelectedWidget", &GameEngineMenu::initialSelectedWidget);
  t.Field("previousMenu", &GameEngineMenu::previousMenu);
  t.Field("menuState", &GameEngineMenu::menuState);
  t.Operation("OnMenuAudioAnimationEvent", &GameEngineMenu::OnMenuAudioAnimationEvent);
  // OnMenuOpened and SetIsOpen name this operation by the same string, so a rename has to reach
  // all three places.
  t.Operation("DisableMenuAnimator", &GameEngineMenu::DisableMenuAnimator);
}

namespace {
constexpr const char* kIsOpen = "IsOpen";
constexpr const char* kDidOpen = "DidOpen";
constexpr const char* kClosedState = "Closed";
constexpr const char* kSpinnerTemplate = "GameEnginePanelSpinner";

bool StateCarries(const AnimatorController& controller, std::string_view behaviour) {
  for (const AnimatorControllerLayer& layer : controller.layers)
    for (const AnimatorState& state : layer.states)
      for (const std::string& b : state.behaviours)
        if (b == behaviour) return true;
  return false;
}

/// Whether every state with the close behaviour leaves toward "Closed" (else a menu would
/// wait in its close state for ever).
bool CloseStatesLeaveTowardClosed(const AnimatorController& controller) {
  for (int li = 0; li < static_cast<int>(controller.layers.size()); ++li) {
    // Looked up per layer, because a transition's destination is compared with a state index of
    // its own layer.
    const int closed = controller.FindState(li, kClosedState);
    for (const AnimatorState& state : controller.layers[li].states) {
      if (std::find(state.behaviours.begin(), state.behaviours.end(), "GameEngineMenuAnimationBehaviourClose") ==
          state.behaviours.end())
        continue;
      // One direct transition to "Closed" is enough, and a route through another state does not
      // count. A state without transitions fails too, since none_of is true for an empty list.
      if (std::none_of(state.transitions.begin(), state.transitions.end(),
                       [closed](const AnimatorStateTransition& t) { return t.destination == closed; }))
        return false;
    }
  }
  return true;
}

bool HasStateNamed(const AnimatorController& controller, std::string_view name) {
  for (int li = 0; li < static_cast<int>(controller.layers.size()); ++li)
    if (controller.FindState(li, name) >= 0) return true;
  return false;
}

void RunCallback(const GameEngineMenu::Callback& callback) {
  // Calling an empty std::function throws, and a caller of ShowMenu may leave out any callback.
  if (!callback) return;
  // The callback may replace itself (a caller showing the next menu); run a copy.
  GameEngineMenu::Callback copy = callback;
  copy();
}
}  // namespace

GameEngineMenu::GameEngineMenu() = default;
GameEngineMenu::~GameEngineMenu() = default;

// ---------------------------------------------------------------------------------------
// Creation and frames

void GameEngineMenu::Awake() {
  // 1. The partners on the same object and the scene's manager.
  _animator = GetComponent<Animator>();
  _canvasGroup = GetComponent<CanvasGroup>();
  if (Widget* w = Widget::Find("MenuManager")) menuManager = w->GetComponent<GameEngineMenuManager>();
  // The manager sets this static pointer in its own Awake, so it can still be null here; PopMenu
  // asks for it again.
  if (!menuManager) menuManager = GameEngineMenuManager::menuManager();
  animated_ = CheckAnimatorContract();
  // 2. Hidden, transparent and deaf until the manager shows it.
  for (const Ref<Widget>& w : associatedWidgets)
    if (w) w->SetActive(false);
  if (CanvasGroup* group = _canvasGroup.Get()) {
    // Nothing in this class raises the alpha again before OnMenuOpen, so a first showing with a
    // delay stays invisible while it waits.
    group->alpha = 0;
    group->interactable = false;
    group->blocksRaycasts = false;
  }
  // 3. Stretched over its parent.
  if (auto* rect = GetComponent<RectTransform>()) {
    // With the anchors on the parent's corners, sizeDelta is the difference from the parent's
    // size: zero gives an 800 by 600 panel in an 800 by 600 parent.
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->anchoredPosition = {0, 0};
    rect->sizeDelta = {0, 0};
  }
  if (!showing_) widget()->SetActive(false);
}

// Gathers all the missing parts before logging, so that one warning names them together. A menu
// set to skip animation leaves at the first line and logs nothing.
bool GameEngineMenu::CheckAnimatorContract() {
  if (openImmediateAndSkipAnimation) return false;
  Animator* animator = _animator.Get();
  const AnimatorController* controller = animator ? animator->runtimeAnimatorController.get() : nullptr;
  std::string missing;
  if (!animator) {
    missing = "no animator";
  } else if (!controller) {
    missing = "an animator without a controller";
  } else {
    std::vector<std::string> parts;
    // A parameter of the right name but another type counts as missing. The index is tested before
    // it is used, as a negative one means not found.
    for (const char* p : {kIsOpen, kDidOpen})
      if (controller->FindParameter(p) < 0 ||
          controller->parameters[controller->FindParameter(p)].type != AnimatorControllerParameterType::Bool)
        parts.push_back(Format("the bool parameter \"{}\"", p));
    if (!HasStateNamed(*controller, kClosedState)) parts.push_back("the state \"Closed\"");
    if (!StateCarries(*controller, "GameEngineMenuAnimationBehaviourOpen"))
      parts.push_back("a state with GameEngineMenuAnimationBehaviourOpen");
    // The way out is checked only when a close state exists; without one
    // CloseStatesLeaveTowardClosed has nothing to test and returns true.
    if (!StateCarries(*controller, "GameEngineMenuAnimationBehaviourClose"))
      parts.push_back("a state with GameEngineMenuAnimationBehaviourClose");
    else if (!CloseStatesLeaveTowardClosed(*controller))
      parts.push_back("a way from its close state to \"Closed\"");
    // With "DidOpen" and "Closed" missing, this gives: an animator without the bool parameter
    // "DidOpen", the state "Closed".
    for (size_t i = 0; i < parts.size(); ++i) missing += (i ? ", " : "an animator without ") + parts[i];
  }
  if (missing.empty()) return true;
  Log::Warning("GameEngineMenu: {} has {}; it opens and closes without animation", widget()->Path(), missing);
  return false;
}

void GameEngineMenu::Update() {
  // Unscaled, so both timers run on while the game's time scale is 0.
  const float dt = Time::unscaledDeltaTime();
  timeSinceOpenMenu += dt;
  // A spinner shown with a timeout of 0 stays until HideSpinner is called. With 0.5 seconds left
  // and frames of 0.2, the value goes 0.3, 0.1, -0.1 and the spinner hides in the third frame.
  if (IsSpinnerActive() && spinnerTimeout > 0) {
    spinnerTimeout -= dt;
    if (spinnerTimeout <= 0) HideSpinner();
  }
}

void GameEngineMenu::LateUpdate() {
  if (GameEngineAutoplay::IsActive() && GameEngineAutoplay::IsMenuInteractable(this, false)) UpdateAutoplay();
  // LateUpdate follows the frame's Update calls, so a key handler running in Update can still see
  // the flag.
  navigationJustEnabled = false;
}

// ---------------------------------------------------------------------------------------
// Open flag

bool GameEngineMenu::IsAnimated() const { return animated_ && !openImmediateAndSkipAnimation && _animator; }

bool GameEngineMenu::IsOpen() const {
  if (!IsAnimated()) return isOpen_;
  Animator* animator = _animator.Get();
  // isOpen_ may already be true at this point, but an animated menu does not consult it.
  if (!animator->isInitialized()) return false;
  return animator->GetBool(kIsOpen);
}

// Expects RunOpening or RunClosing to have been called first, since it sets neither state itself.
// An animated menu returns before its hooks have run; any other has finished that half of its
// cycle on return.
void GameEngineMenu::SetIsOpen(bool value) {
  Animator* animator = _animator.Get();
  // 1. Without animation the hooks run at once.
  if (!IsAnimated()) {
    if (animator) animator->SetEnabled(false);
    // Set before the hooks, because OnMenuOpen asks IsOpen(), which reads this flag when there is
    // no animation.
    isOpen_ = value;
    if (value) {
      // Cleared here as well as in RunOpening, so a direct SetIsOpen(true) still gets its close
      // hooks later.
      onMenuCloseCalled = false;
      onMenuClosedCalled = false;
      // The caller's open callbacks belong to the animation, which an immediate menu skips.
      const bool callbacks = !openImmediateAndSkipAnimation;
      RunOpen(callbacks);
      // OnMenuOpen has just applied initialCanvasAlpha and no animation will raise it, so the
      // panel is made opaque here.
      if (CanvasGroup* group = _canvasGroup.Get()) group->alpha = 1;
      RunOpened(callbacks);
    } else {
      // The state is looked up first because a controller that failed the contract check may lack
      // it.
      if (animator && animator->runtimeAnimatorController &&
          HasStateNamed(*animator->runtimeAnimatorController, kClosedState)) {
        animator->SetEnabled(true);
        animator->Play(kClosedState, -1, 0);
      }
      // Both steps keep a once-per-cycle flag, so a repeated SetIsOpen(false) runs no hook twice.
      RunClose();
      RunClosed();
    }
    return;
  }
  // 2. Through the animator.
  isOpen_ = value;
  // An opened menu has its animator switched off, or about to be by a timer. A change of the flag
  // must wake it and cancel that timer, or the close animation would not play and the close hooks
  // would not come.
  if (animator->GetBool(kIsOpen) != value || !animator->isInitialized()) {
    animator->SetEnabled(true);
    CancelInvoke("DisableMenuAnimator");
    if (value) {
      onMenuCloseCalled = false;
      onMenuClosedCalled = false;
    }
  }
  // No hook runs here: the state behaviours call RunOpen or RunClose once the animator enters
  // their states.
  animator->SetBool(kIsOpen, value);
}

// ---------------------------------------------------------------------------------------
// Steps of the cycle

void GameEngineMenu::RunOpening() {
  // A new cycle: its close hooks are still to come, even if it never gets as far as opening.
  onMenuCloseCalled = false;
  onMenuClosedCalled = false;
  // Set before the hook, as in the other steps, so code called from it already sees the new state.
  menuState = MenuState::Opening;
  OnMenuOpening();
}

void GameEngineMenu::RunOpen(bool withCallback) {
  menuState = MenuState::Open;
  OnMenuOpen();
  if (withCallback) RunCallback(onMenuOpen);
}

void GameEngineMenu::RunOpened(bool withCallback) {
  menuState = MenuState::Opened;
  // This closes the menu again when a pop is waiting, so the callback below may find the state at
  // Closing, or at Closed without animation.
  OnMenuOpened();
  if (withCallback) RunCallback(onMenuOpened);
}

void GameEngineMenu::RunClosing() {
  // Stays true until RunClosed, which is how the manager recognises a menu shown again in the
  // middle of its close.
  IsClosing = true;
  menuState = MenuState::Closing;
  OnMenuClosing();
}

void GameEngineMenu::RunClose(bool withCallback) {
  // The manager and the animator's close state can both ask for this step in one cycle; the second
  // request ends here.
  if (onMenuCloseCalled) return;
  // Marked before the hook and the callback, so a close request made from inside either does not
  // run them again.
  onMenuCloseCalled = true;
  menuState = MenuState::Close;
  OnMenuClose();
  if (withCallback) RunCallback(onMenuClose);
}

void GameEngineMenu::RunClosed(bool withCallback) {
  if (onMenuClosedCalled) return;
  // Cleared before the callback, so one that shows this menu again starts from a finished cycle.
  IsClosing = false;
  onMenuClosedCalled = true;
  menuState = MenuState::Closed;
  OnMenuClosed();
  if (withCallback) RunCallback(onMenuClosed);
}

// ---------------------------------------------------------------------------------------
// Base hooks

void GameEngineMenu::SetInput(bool on) {
  if (CanvasGroup* group = _canvasGroup.Get()) {
    group->interactable = on;
    // With this off, pointer hits pass through the panel to whatever lies behind it.
    group->blocksRaycasts = on;
  }
}

void GameEngineMenu::OnMenuOpening() {
  // A pop left waiting from an earlier cycle must not close this one.
  requestClosing = false;
  timeSinceOpenMenu = 0;
}

void GameEngineMenu::OnMenuClosing() {}

void GameEngineMenu::OnMenuOpen() {
  // 1. No input while the panel moves in.
  SetInput(false);
  // 2. The starting alpha.
  if (CanvasGroup* group = _canvasGroup.Get()) group->alpha = initialCanvasAlpha;
  // 3. An interstitial for this place, when the ads service wants one and the menu is still
  // on its way in.
  if (shouldShowInterstitial && shouldShowInterstitial(location)) {
    // The menu is tested as well as the service, so one already told to close shows no
    // interstitial.
    if (widget()->activeInHierarchy() && IsOpen() && !IsClosing && showInterstitial) showInterstitial(location);
  }
}

void GameEngineMenu::OnMenuOpened() {
  // 1. An opened menu runs no animation: the animator stops at the next timer step.
  if (_animator) Invoke("DisableMenuAnimator", 0);
  // 2. Where the player is now.
  if (!location.empty())
    if (GameEngine* core = GameEngine::Instance()) core->location(location);
  // 3. Input again, and the newsfeed's chance.
  SetInput(true);
  if (!dontShowNewsFeed && showNewsfeed) showNewsfeed();
  // 4. A pop that came while opening closes it now.
  if (requestClosing) {
    // Cleared first, because without animation the two calls below run the whole close before they
    // return. They keep the manager's order: the Closing step, then the flag.
    requestClosing = false;
    RunClosing();
    SetIsOpen(false);
  }
}

void GameEngineMenu::OnMenuClose() { SetInput(false); }

void GameEngineMenu::OnMenuClosed() {
  widget()->SetActive(false);
  if (CanvasGroup* group = _canvasGroup.Get()) group->alpha = initialCanvasAlpha;
}

void GameEngineMenu::DisableMenuAnimator() {
  // Reached through a zero-delay timer after opening, which keeps the switch-off out of the
  // animator's own state callback, where OnMenuOpened runs.
  if (Animator* animator = _animator.Get()) animator->SetEnabled(false);
}

// ---------------------------------------------------------------------------------------
// Selection and navigation

void GameEngineMenu::AddInitialSelectable(Selectable* selectable) {
  if (!selectable) return;
  // Duplicates are kept; RemoveInitialSelectable takes out all entries for the control at once.
  initialSelectables.emplace_back(selectable);
}

void GameEngineMenu::RemoveInitialSelectable(Selectable* selectable) {
  // A null argument would otherwise match and remove the entries whose reference is empty.
  if (!selectable) return;
  std::erase_if(initialSelectables, [selectable](const Ref<Selectable>& s) { return s.Get() == selectable; });
}

void GameEngineMenu::DisableNavigation() {
  if (EventSystem* events = EventSystem::current()) lastSelectedWidget = events->currentSelectedGameObject();
  for (Selectable* s : widget()->GetComponentsInChildren<Selectable>(true)) {
    // A focusable control keeps its mode itself and ignores moves meanwhile.
    if (GameEngineFocusable* focusable = s->GetComponent<GameEngineFocusable>()) {
      // Already switched off by an earlier call: saving again would replace the remembered mode
      // with None.
      if (focusable->disableNavigation) continue;
      focusable->savedNavigation = s->navigation.mode;
      focusable->disableNavigation = true;
      s->navigation.mode = NavigationMode::None;
      continue;
    }
    // Of three plain controls with one already at None, two are saved; a second call finds all
    // three at None and adds nothing, so the first saved modes survive.
    if (s->navigation.mode == NavigationMode::None) continue;
    savedNavigation_.push_back({Ref<Selectable>(s), s->navigation.mode});
    s->navigation.mode = NavigationMode::None;
  }
}

// Undoes DisableNavigation from both places where modes are kept: the menu's own list and the
// focusable controls. The modes come back before the old selection does.
void GameEngineMenu::EnableNavigation() {
  for (const SavedNavigation& saved : savedNavigation_)
    if (Selectable* s = saved.selectable.Get()) s->navigation.mode = saved.mode;
  // Emptied so that a second call cannot put old modes over later changes.
  savedNavigation_.clear();
  for (GameEngineFocusable* focusable : widget()->GetComponentsInChildren<GameEngineFocusable>(true)) {
    if (!focusable->disableNavigation) continue;
    if (Selectable* s = focusable->GetComponent<Selectable>()) s->navigation.mode = focusable->savedNavigation;
    focusable->disableNavigation = false;
  }
  // An empty reference leaves the current selection as it is.
  if (Widget* last = lastSelectedWidget.Get())
    if (EventSystem* events = EventSystem::current()) events->SetSelectedGameObject(last);
  navigationJustEnabled = true;
}

// ---------------------------------------------------------------------------------------
// Interaction, sound, spinner

bool GameEngineMenu::IsInteractable() const {
  if (!widget()->activeInHierarchy()) return false;
  // A menu without a canvas group counts as taking input.
  if (CanvasGroup* group = _canvasGroup.Get())
    if (!group->interactable) return false;
  return !IsSpinnerActive();
}

void GameEngineMenu::OnMenuAudioAnimationEvent() {
  // An animation event that fires after the menu was told to close plays nothing.
  if (!audioClipOpen || !IsOpen()) return;
  if (GameEngineAudio* audio = GameEngineAudio::Instance()) audio->PlayOneShot(audioClipOpen, true, 1.0f);
}

void GameEngineMenu::PopMenu() {
  // Falls back on the static manager when Awake found none; with neither, the call does nothing.
  if (GameEngineMenuManager* manager = menuManager ? menuManager.Get() : GameEngineMenuManager::menuManager())
    manager->PopMenu(this);
}

bool GameEngineMenu::IsSpinnerActive() const { return panelSpinner.Get() != nullptr; }

void GameEngineMenu::ShowSpinner(std::string_view text, float timeout) {
  SetInput(false);
  spinnerTimeout = timeout;
  // A spinner already shown is reused: the call replaces its timeout, and its text when one is
  // given.
  if (GameEnginePanelSpinner* spinner = panelSpinner.Get()) {
    if (!text.empty() && spinner->labelText) spinner->labelText->SetText(std::string(text));
    return;
  }
  std::shared_ptr<Template> spinnerTemplate = Resources::Get().LoadTemplate(kSpinnerTemplate);
  if (!spinnerTemplate || !spinnerTemplate->root) {
    Log::Error("GameEngineMenu: no template \"{}\" for the spinner of {}", kSpinnerTemplate, widget()->name);
    return;
  }
  Widget* made = Instantiate(spinnerTemplate->root, &widget()->transform());
  panelSpinner = made->GetComponent<GameEnginePanelSpinner>();
  // The reference to this component is what marks a spinner as shown, so a template without the
  // component is given one.
  if (!panelSpinner) panelSpinner = made->AddComponent<GameEnginePanelSpinner>();
  if (!text.empty() && panelSpinner->labelText) panelSpinner->labelText->SetText(std::string(text));
  anySpinnerActive = true;
}

void GameEngineMenu::UpdateSpinner(std::string_view text, float timeout) {
  GameEnginePanelSpinner* spinner = panelSpinner.Get();
  if (!spinner) return;
  if (!text.empty() && spinner->labelText) spinner->labelText->SetText(std::string(text));
  // Passing 0 stops a running countdown, because Update counts only above 0; passing 3 starts it
  // again at three seconds.
  if (timeout != -1) spinnerTimeout = timeout;
}

void GameEngineMenu::HideSpinner() {
  GameEnginePanelSpinner* spinner = panelSpinner.Get();
  // Leaves before input is switched on, so a call without a spinner cannot open a menu to input
  // while it is still moving in.
  if (!spinner) return;
  SetInput(true);
  // Gone from the screen at once; the object itself ends with the frame.
  spinner->widget()->SetActive(false);
  Destroy(spinner->widget());
  // Dropped by hand because the object lives until the end of the frame, and IsInteractable would
  // report false until then.
  panelSpinner = nullptr;
  anySpinnerActive = false;
}
