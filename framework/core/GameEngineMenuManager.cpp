#include "framework/core/GameEngineMenuManager.h"

#include "framework/core/GameEngine.h"
#include "framework/services/GameEngineQuality.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Widget.h"
#include "platform/ui/CanvasGroup.h"

#include <algorithm>

REGISTER_COMPONENT(GameEngineMenuManager) {
  t.Field("isMainMenu", &GameEngineMenuManager::isMainMenu);
  t.Field("intialMenu", &GameEngineMenuManager::intialMenu);
  t.Field("initalMenuOpenDelayTime", &GameEngineMenuManager::initalMenuOpenDelayTime);
  t.Field("canvasLoading", &GameEngineMenuManager::canvasLoading);
  t.Field("menuOptions", &GameEngineMenuManager::menuOptions);
  t.Field("menuPlayerProfile", &GameEngineMenuManager::menuPlayerProfile);
  t.Field("menuLeaderboard", &GameEngineMenuManager::menuLeaderboard);
  t.Field("menuFriends", &GameEngineMenuManager::menuFriends);
  t.Field("menuWheel", &GameEngineMenuManager::menuWheel);
  t.Field("menuGameMode", &GameEngineMenuManager::menuGameMode);
  t.Field("menuMain", &GameEngineMenuManager::menuMain);
  t.Operation("DelayedOpenMenu", &GameEngineMenuManager::DelayedOpenMenu);
}

namespace {
Ref<GameEngineMenuManager> gMenuManager;

void SetTakesInput(GameEngineMenu* menu, bool on) {
  if (CanvasGroup* group = menu->_canvasGroup.Get()) group->interactable = on;
}

GameEngineMenu* FindMenuNamed(Widget* w, std::string_view name) {
  if (w->name == name)
    if (auto* menu = w->GetComponent<GameEngineMenu>()) return menu;
  for (Transform* child : w->transform().children())
    if (GameEngineMenu* menu = FindMenuNamed(child->widget(), name)) return menu;
  return nullptr;
}
}  // namespace

GameEngineMenuManager::GameEngineMenuManager() = default;
GameEngineMenuManager::~GameEngineMenuManager() = default;

GameEngineMenuManager* GameEngineMenuManager::menuManager() { return gMenuManager.Get(); }

GameEngineMenuManager* GameEngineMenuManager::Find() {
  if (GameEngineMenuManager* m = gMenuManager.Get()) return m;
  Widget* w = Widget::Find("MenuManager");
  return w ? w->GetComponent<GameEngineMenuManager>() : nullptr;
}

// ---------------------------------------------------------------------------------------
// Start-up

void GameEngineMenuManager::Awake() {
  gMenuManager = this;
  GameEngineMenu::anySpinnerActive = false;
  if (Widget* loading = canvasLoading.Get()) loading->SetActive(false);
}

void GameEngineMenuManager::Start() {
  popMenus.clear();
  if (GameEngineMenu* first = intialMenu.Get()) ShowMenu(first, true, initalMenuOpenDelayTime);
}

void GameEngineMenuManager::OnDestroy() {
  if (gMenuManager.Get() == this) gMenuManager = nullptr;
}

void GameEngineMenuManager::Update() {
  // A delayed open counts unscaled time, so it also ends while the game is paused.
  if (!delayedMenu_) {
    delayedOpenLeft_ = 0;
    return;
  }
  delayedOpenLeft_ -= Time::unscaledDeltaTime();
  if (delayedOpenLeft_ <= 0) DelayedOpenMenu();
}

// ---------------------------------------------------------------------------------------
// Showing, pushing, popping

void GameEngineMenuManager::ShowMenu(GameEngineMenu* menu, Callback onMenuOpen, Callback onMenuOpened,
                                     Callback onMenuClose, Callback onMenuClosed) {
  ShowMenu(menu, true, -1, std::move(onMenuOpen), std::move(onMenuOpened), std::move(onMenuClose),
           std::move(onMenuClosed));
}

bool GameEngineMenuManager::ShowMenu(std::string_view menuName, float openDelay) {
  GameEngineMenu* menu = nullptr;
  if (Scene* scene = widget()->scene())
    for (Widget* root : scene->roots())
      if ((menu = FindMenuNamed(root, menuName))) break;
  if (!menu) {
    // Asked again every frame by a caller that waits for it: say so once.
    if (std::find(missingMenus_.begin(), missingMenus_.end(), menuName) == missingMenus_.end()) {
      missingMenus_.emplace_back(menuName);
      Log::Warning("GameEngineMenuManager: no menu named {} in the scene", menuName);
    }
    return false;
  }
  ShowMenu(menu, true, openDelay);
  return true;
}

void GameEngineMenuManager::ShowMenu(GameEngineMenu* menu, bool setPrevious, float overrideOpenMenuTime,
                                     Callback onMenuOpen, Callback onMenuOpened, Callback onMenuClose,
                                     Callback onMenuClosed) {
  // 1. The menu in front already.
  if (menu == CurrentMenu.Get()) return;
  // 2. Remember its name.
  if (menu) lastShownMenu = menu->widget()->name;
  // 3. The current menu closes by its animation; a delayed open of it is off.
  GameEngineMenu* old = CurrentMenu.Get();
  if (old) Close(old);
  // 4. The new menu in front.
  CurrentMenu = menu;
  if (!menu) return;
  // 5. Still in its close animation: finish that cycle first.
  if (menu->IsClosing && menu->_animator) {
    menu->RunClose();
    menu->RunClosed();
    menu->_animator->Rebind();
  }
  // 6. The caller's callbacks, and on.
  menu->onMenuOpen = std::move(onMenuOpen);
  menu->onMenuOpened = std::move(onMenuOpened);
  menu->onMenuClose = std::move(onMenuClose);
  menu->onMenuClosed = std::move(onMenuClosed);
  menu->showing_ = true;
  menu->widget()->SetActive(true);
  menu->showing_ = false;
  // 7. The back link, unless it would make a loop.
  if (setPrevious && !(old && old->previousMenu.Get() == menu) && !MenuChainContains(old, menu))
    menu->previousMenu = old;
  // 8. On top, and open.
  menu->transform()->SetAsLastSibling();
  menu->RunOpening();
  OpenMenu(menu, overrideOpenMenuTime);
}

void GameEngineMenuManager::PushMenu(GameEngineMenu* menu, Callback onMenuOpen, Callback onMenuOpened,
                                     Callback onMenuClose, Callback onMenuClosed) {
  // 1. Nothing to push.
  if (!menu || menu == CurrentMenu.Get()) return;
  // 2. Already covered by another push: take it from there first.
  if (std::any_of(popMenus.begin(), popMenus.end(), [menu](const Ref<GameEngineMenu>& m) { return m.Get() == menu; }))
    PopMenu(menu);
  // 3. The current menu stays open below, without input.
  GameEngineMenu* covered = CurrentMenu.Get();
  if (covered) {
    popMenus.emplace_back(covered);
    covered->DisableNavigation();
    covered->OnMenuPush();
    SetTakesInput(covered, false);
  }
  // 4. The pushed menu in front; one still closing finishes that cycle first.
  CurrentMenu = menu;
  if (menu->IsClosing && menu->_animator) {
    menu->RunClose(false);
    menu->RunClosed(false);
    menu->_animator->Rebind();
    menu->IsClosing = false;
  }
  // 5. Callbacks, and open.
  menu->onMenuOpen = std::move(onMenuOpen);
  menu->onMenuOpened = std::move(onMenuOpened);
  menu->onMenuClose = std::move(onMenuClose);
  menu->onMenuClosed = std::move(onMenuClosed);
  menu->OnMenuPreOpen();
  menu->showing_ = true;
  menu->widget()->SetActive(true);
  menu->showing_ = false;
  menu->previousMenu = nullptr;
  menu->transform()->SetAsLastSibling();
  menu->RunOpening();
  OpenMenu(menu, -1);
  // 6. Tell the covered menu.
  if (covered) covered->OnMenuPushed();
}

void GameEngineMenuManager::PopMenu(GameEngineMenu* popMenu) {
  // 1. Nothing to pop.
  if (!popMenu) return;
  // 2. Close it; one still opening closes as soon as it has opened.
  switch (popMenu->menuState) {
    case MenuState::Opening:
      // Not yet asked to open: its delayed open is off, so it closes at once.
      if (delayedMenu_.Get() == popMenu) {
        Close(popMenu);
      } else {
        popMenu->requestClosing = true;
      }
      break;
    case MenuState::Open:
      popMenu->requestClosing = true;
      break;
    default:
      Close(popMenu);
      break;
  }
  // 3. Off the stack.
  std::erase_if(popMenus, [popMenu](const Ref<GameEngineMenu>& m) { return m.Get() == popMenu || !m; });
  // 4. The menu below comes to the front.
  if (popMenu != CurrentMenu.Get()) return;
  if (popMenus.empty()) {
    CurrentMenu = nullptr;
    return;
  }
  GameEngineMenu* below = popMenus.back().Get();
  popMenus.pop_back();
  CurrentMenu = below;
  SetTakesInput(below, true);
  below->EnableNavigation();
  below->OnMenuPoped(popMenu);
}

void GameEngineMenuManager::BackMenu() {
  if (GameEngineMenu* current = CurrentMenu.Get()) {
    ShowMenu(current->previousMenu.Get(), false, -1);
    return;
  }
  if (lastShownMenu.empty()) {
    Log::Error("GameEngineMenuManager: BackMenu requested with no CurrentMenu");
    return;
  }
  Scene* scene = SceneManager::Get().activeScene();
  Log::Error("GameEngineMenuManager: BackMenu requested with no CurrentMenu (last: {}, {})", lastShownMenu,
             scene ? scene->name() : std::string());
}

// ---------------------------------------------------------------------------------------
// Opening

void GameEngineMenuManager::OpenMenu(GameEngineMenu* menu, float overrideOpenMenuTime) {
  if (!menu) return;
  const float delay = overrideOpenMenuTime == -1 ? menu->openDelayTime : overrideOpenMenuTime;
  if (delay > 0) {
    // One delayed open at a time: it belongs to the menu it was started for.
    delayedMenu_ = menu;
    delayedOpenLeft_ = delay;
    return;
  }
  CancelDelayedOpen(menu);
  menu->SetIsOpen(true);
}

void GameEngineMenuManager::DelayedOpenMenu() {
  GameEngineMenu* menu = delayedMenu_.Get();
  delayedMenu_ = nullptr;
  delayedOpenLeft_ = 0;
  // Replaced or popped meanwhile: that menu is not opened any more.
  if (!menu || menu != CurrentMenu.Get() || menu->menuState != MenuState::Opening) return;
  menu->SetIsOpen(true);
}

void GameEngineMenuManager::Close(GameEngineMenu* menu) {
  // A menu whose open animation has not begun (a delayed open, or shown and replaced in one
  // frame) has no animation to close by: it closes at once.
  const bool notBegun = menu->menuState == MenuState::Opening;
  CancelDelayedOpen(menu);
  SetTakesInput(menu, false);
  menu->RunClosing();
  menu->SetIsOpen(false);
  if (notBegun && menu->IsAnimated()) {
    menu->RunClose();
    menu->RunClosed();
  }
}

void GameEngineMenuManager::CancelDelayedOpen(const GameEngineMenu* menu) {
  if (delayedMenu_.Get() == menu || !delayedMenu_) {
    delayedMenu_ = nullptr;
    delayedOpenLeft_ = 0;
  }
}

bool GameEngineMenuManager::MenuChainContains(const GameEngineMenu* menuChain, const GameEngineMenu* menu) {
  // Back links never loop (ShowMenu refuses those), but a scene's data might: stop after
  // visiting every menu once.
  std::vector<const GameEngineMenu*> seen;
  for (const GameEngineMenu* m = menuChain; m; m = m->previousMenu.Get()) {
    if (m == menu) return true;
    if (std::find(seen.begin(), seen.end(), m) != seen.end()) return false;
    seen.push_back(m);
  }
  return false;
}

bool GameEngineMenuManager::IsTopLevelAndOpen(const GameEngineMenu* menu) const {
  return menu && menu->IsOpen() && menu->widget()->activeInHierarchy() && menu == CurrentMenu.Get() && !menu->IsClosing;
}

// ---------------------------------------------------------------------------------------
// Scene loads and reports

void GameEngineMenuManager::StartGame(GameEngineMenu* caller_, const std::string& sceneName, bool showLoadingCanvas) {
  caller = caller_;
  if (showLoadingCanvas)
    if (Widget* loading = canvasLoading.Get()) loading->SetActive(true);
  async = SceneManager::Get().LoadSceneAsync(sceneName);
  if (!async) return;
  async->allowSceneActivation = false;
  StartRoutine([](std::shared_ptr<SceneLoadOperation> op) -> Routine {
    while (!op->isDone() && op->error().empty() && op->progress() < 0.9f) co_await NextFrame();
    if (GameEngineQuality* quality = GameEngineQuality::Instance()) quality->ApplyResolution(quality->GetResolution());
    op->allowSceneActivation = true;
  }(async));
}

void GameEngineMenuManager::AddMenuLocationData(std::map<std::string, std::string>& dict) {
  GameEngineMenuManager* manager = menuManager();
  if (manager)
    if (GameEngineMenu* current = manager->CurrentMenu.Get())
      if (!current->location.empty()) dict["CurrentMenu"] = current->location;
  GameEngine* core = GameEngine::Instance();
  dict["Location"] = core ? core->location() : std::string();
}
