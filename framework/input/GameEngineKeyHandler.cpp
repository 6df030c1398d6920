#include "framework/input/GameEngineKeyHandler.h"

#include "framework/core/GameEngine.h"
#include "framework/core/GameEngineBuildConfiguration.h"
#include "framework/core/GameEngineMenu.h"
#include "framework/core/GameEngineMenuManager.h"
#include "framework/input/GameEngineInput.h"
#include "framework/services/GameEngineAudio.h"
#include "framework/ui/GameEngineSnapScrollView.h"
#include "platform/core/Widget.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

#include <algorithm>

REGISTER_COMPONENT(GameEngineKeyHandler) {
  t.Field("onlyIfSelected", &GameEngineKeyHandler::onlyIfSelected);
  t.Field("onlyIfInteractable", &GameEngineKeyHandler::onlyIfInteractable);
  t.Field("onlyIfMenuIsInteractable", &GameEngineKeyHandler::onlyIfMenuIsInteractable);
  t.Field("onlyIfMenuIsTopLevel", &GameEngineKeyHandler::onlyIfMenuIsTopLevel);
  t.Field("onlyIfParentsAreInteractable", &GameEngineKeyHandler::onlyIfParentsAreInteractable);
  t.Field("onlyIfSelectablesAreInteractable", &GameEngineKeyHandler::onlyIfSelectablesAreInteractable);
  t.Field("onlyIfWidgetsAreActive", &GameEngineKeyHandler::onlyIfWidgetsAreActive);
  t.Field("onlyIfWidgetsAreNotActive", &GameEngineKeyHandler::onlyIfWidgetsAreNotActive);
  t.Field("onlyIfWidgetsHaveFocus", &GameEngineKeyHandler::onlyIfWidgetsHaveFocus);
  t.Field("onlyIfPanelIsSelected", &GameEngineKeyHandler::onlyIfPanelIsSelected);
  t.Field("clickSound", &GameEngineKeyHandler::clickSound);
  t.Field("keys", &GameEngineKeyHandler::keys);
  t.Field("actionIDs", &GameEngineKeyHandler::actionIDs);
  t.Field("invokeFromButton", &GameEngineKeyHandler::invokeFromButton);
  t.Field("onKeyDown", &GameEngineKeyHandler::onKeyDown);
}

namespace {

GameEngineInput* InputService() { return GameEngineInput::Instance(); }

bool BackKeyWentDown() {
  return std::any_of(std::begin(GameEngineKeyHandler::kBackKeys), std::end(GameEngineKeyHandler::kBackKeys),
                     [](const char* k) { return Input::GetKeyDown(k); });
}

}  // namespace

void GameEngineKeyHandler::FindMenu() {
  menu = widget()->GetComponentInParent<GameEngineMenu>();
  menuCanvasGroup = menu ? menu->GetComponent<CanvasGroup>() : nullptr;
}

void GameEngineKeyHandler::Awake() {
  // 1. The menu manager, and through it the enclosing menu.
  menuManager = GameEngineMenuManager::Find();
  if (menuManager) FindMenu();
  // 2. This object's selectable and button.
  selectable = GetComponent<Selectable>();
  button = GetComponent<Button>();
  // 3. Without a keyboard the device's back key stands for the cancel action.
  const GameEngineBuildConfiguration* config = GameEngine::buildConfiguration();
  if (!config || !config->keyboardSupported()) {
    const bool cancelByName = std::find(keys.begin(), keys.end(), "UICancel") != keys.end();
    const bool cancelById =
        std::find(actionIDs.begin(), actionIDs.end(), GameEngineInputActionID::UICancel) != actionIDs.end();
    checkAndroidBackKey = cancelByName || cancelById;
  }
}

void GameEngineKeyHandler::Start() {
  if (onlyIfPanelIsSelected) {
    snapScrollView = widget()->GetComponentInParent<GameEngineSnapScrollView>();
    snapScrollViewSelectable = snapScrollView ? snapScrollView->GetComponent<Selectable>() : nullptr;
  }
  FindMenu();
}

bool GameEngineKeyHandler::ConditionsHold(bool skipSelected) const {
  GameEngineInput* input = InputService();
  Widget* selected = input ? input->selectedWidget() : nullptr;
  // 2. This object is the selection.
  if (!skipSelected && onlyIfSelected && selected != widget()) return false;
  // 3. Its selectable is interactable.
  if (onlyIfInteractable && selectable && !selectable->IsInteractable()) return false;
  // 4. Its menu takes input.
  if ((onlyIfMenuIsInteractable || onlyIfMenuIsTopLevel) && menuCanvasGroup && !menuCanvasGroup->interactable)
    return false;
  // 5. Its menu is in front, and the newsfeed does not cover it.
  if (onlyIfMenuIsTopLevel) {
    GameEngineMenuManager* manager = GameEngineMenuManager::Find();
    if (menu && manager && manager->CurrentMenu.Get() != menu.Get()) return false;
    if (GameEngineInput::NewsfeedShowing()) return false;
    if (!menu && manager && manager->CurrentMenu) return false;
  }
  // 6. The snap scroll view shows this panel and has the focus.
  if (snapScrollView) {
    if (snapScrollView->selectedTransform.Get() != onlyIfPanelIsSelected->widget()) return false;
    if (snapScrollViewSelectable && !snapScrollViewSelectable->IsInteractable()) return false;
    if (selected != snapScrollView->widget()) return false;
  }
  // 7. to 10. The listed controls and objects.
  for (const Ref<Selectable>& s : onlyIfSelectablesAreInteractable)
    if (s && (!s->IsInteractable() || !s->widget()->activeInHierarchy())) return false;
  for (const Ref<Widget>& w : onlyIfWidgetsAreActive)
    if (w && !w->activeSelf()) return false;
  for (const Ref<Widget>& w : onlyIfWidgetsAreNotActive)
    if (w && w->activeSelf()) return false;
  if (!onlyIfWidgetsHaveFocus.empty() &&
      std::none_of(onlyIfWidgetsHaveFocus.begin(), onlyIfWidgetsHaveFocus.end(),
                   [selected](const Ref<Widget>& w) { return w && w.Get() == selected; }))
    return false;
  // 11. Every canvas group above takes input.
  if (onlyIfParentsAreInteractable)
    for (const Transform* t = transform()->parent(); t; t = t->parent())
      if (CanvasGroup* g = t->widget()->GetComponent<CanvasGroup>(); g && !g->interactable) return false;
  // 12. The menu did not just get its navigation back.
  if (onlyIfMenuIsInteractable && menu && menu->navigationJustEnabled) return false;
  return true;
}

void GameEngineKeyHandler::Fire(bool fromButton) {
  if (fromButton && invokeFromButton && button) button->onClick.Invoke();
  onKeyDown.Invoke();
  if (clickSound)
    if (GameEngineAudio* audio = GameEngineAudio::Instance()) audio->Click();
}

void GameEngineKeyHandler::Update() {
  GameEngineInput* input = InputService();
  if (!input) return;
  // 1. A button of some player went down: the actions, under every condition.
  if (input->IsAnyButtonDown(-1)) {
    // 2. to 12.
    if (!ConditionsHold(false)) return;
    // 13. Each matching name, then each matching id, fires once.
    bool fired = false;
    for (const std::string& key : keys)
      if (input->GetButtonDown(key, -1)) {
        Fire(true);
        fired = true;
      }
    for (GameEngineInputActionID id : actionIDs)
      if (input->GetButtonDown(id, -1)) {
        Fire(true);
        fired = true;
      }
    // 14.
    if (fired) return;
  }
  // 15. The device's back key, for a handler of the cancel action on a build without a
  //     keyboard. Reached straight from step 1 the handler need not be selected, but every
  //     other condition holds: a back press reaches only the menu in front.
  if (!checkAndroidBackKey || !BackKeyWentDown()) return;
  if (!ConditionsHold(true)) return;
  Fire(false);
}
