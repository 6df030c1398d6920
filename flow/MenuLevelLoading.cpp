#include "flow/MenuLevelLoading.h"

#include "framework/core/GameEngineMenuManager.h"
#include "framework/data/GameEngineLocalization.h"
#include "framework/data/TextLocalizationExtension.h"
#include "framework/services/GameEngineAudio.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Widget.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

REGISTER_COMPONENT(MenuLevelLoading) {
  t.Base<Menu>();
  t.Field("hints", &MenuLevelLoading::hints);
  t.Field("labelLevelName", &MenuLevelLoading::labelLevelName);
  t.Field("labelHint", &MenuLevelLoading::labelHint);
  t.Field("levelTitles", &MenuLevelLoading::levelTitles);
  t.Field("levelHints", &MenuLevelLoading::levelHints);
  t.Field("labelLevelTitle", &MenuLevelLoading::labelLevelTitle);
  t.Field("levelName", &MenuLevelLoading::levelName);
  t.Field("levelReadableName", &MenuLevelLoading::levelReadableName);
  t.Field("levelIndex", &MenuLevelLoading::levelIndex);
  t.Field("backgroundCanvasGroup", &MenuLevelLoading::backgroundCanvasGroup);
  t.Field("backgroundAlpha", &MenuLevelLoading::backgroundAlpha);
}

void MenuLevelLoading::OnMenuOpening() {
  // 1. The level's own hint; without one, from level 4 on a hint drawn at random, and the first
  //    levels keep the scene's hint.
  const std::string& ownHint = OfLevel(levelHints);
  if (!ownHint.empty())
    TextLocalizationExtension::SetLocalizedText(labelHint, ownHint);
  else if (levelIndex > 3 && !hints.empty())
    TextLocalizationExtension::SetLocalizedText(labelHint, hints[Random::Range(0, static_cast<int>(hints.size()))]);
  Menu::OnMenuOpening();
  TextLocalizationExtension::SetLocalizedText(labelLevelName, "Level {0}", {std::to_string(levelIndex)});
  // 2. Its title under the name, or nothing.
  if (Text* title = labelLevelTitle.Get()) {
    const std::string& text = OfLevel(levelTitles);
    if (text.empty())
      title->text.clear();
    else
      TextLocalizationExtension::SetLocalizedText(title, text);
  }
  failed_ = false;
}

const std::string& MenuLevelLoading::OfLevel(const std::vector<std::string>& perLevel) const {
  static const std::string none;
  if (levelIndex < 1 || static_cast<std::size_t>(levelIndex) > perLevel.size()) return none;
  return perLevel[static_cast<std::size_t>(levelIndex) - 1];
}

void MenuLevelLoading::OnMenuOpened() {
  Menu::OnMenuOpened();
  // 2. The level loads in the background while this menu stays in front.
  StartRoutine(LoadLevelScene());
}

Routine MenuLevelLoading::LoadLevelScene() {
  async = SceneManager::Get().LoadSceneAsync(levelName);
  async->allowSceneActivation = false;
  while (async->progress() < kHandOverProgress && async->error().empty()) co_await NextFrame();
  if (!async->error().empty()) {
    Log::Error("MenuLevelLoading: cannot load {}: {}", levelName, async->error());
    failed_ = true;
    async.reset();
    if (menuManager) menuManager->BackMenu();
    co_return;
  }
  // 3. Far enough: this menu closes and the music steps back for the level.
  if (menuManager) menuManager->ShowMenu(nullptr, true, -1);
  if (GameEngineAudio* audio = GameEngineAudio::Instance()) audio->SetBackgroundMusicVolume(0.3f, 1.0f);
}

void MenuLevelLoading::OnMenuClosed() {
  Menu::OnMenuClosed();
  // 4. Closed: the level scene takes over.
  if (async) async->allowSceneActivation = true;
}

void MenuLevelLoading::Update() {
  Menu::Update();
  // 5. The background layer follows the animated alpha.
  if (CanvasGroup* group = backgroundCanvasGroup.Get()) group->alpha = backgroundAlpha;
}
