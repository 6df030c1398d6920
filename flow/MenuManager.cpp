#include "flow/MenuManager.h"

#include "framework/core/GameEngine.h"
#include "framework/services/GameEngineAudio.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "progress/PlayerProfile.h"

REGISTER_COMPONENT(MenuManager) {
  t.Base<GameEngineMenuManager>();
  t.Field("menuLevel", &MenuManager::menuLevel);
}

void MenuManager::Awake() {
  // The manager may wake before the scene's menus: the core comes first, so the services it
  // brings up keep their order (the music below needs the audio service).
  GameEngine::Initialize();
  Scene* scene = SceneManager::Get().activeScene();
  const bool inMenuScene = scene && scene->name() == kMenuScene;
  GameEngineAudio* audio = GameEngineAudio::Instance();
  PlayerProfile* profile = PlayerProfile::Instance();
  // 1. The menu scene: full music, and the level selection first when coming back from a level.
  // 2. A level: the music dimmed under the play.
  if (audio) audio->SetBackgroundMusicVolume(inMenuScene ? kMenuMusicVolume : kLevelMusicVolume, kMusicFadeTime);
  if (inMenuScene && profile && profile->returnToMenuAfterGame == kMenuLevel && menuLevel) intialMenu = menuLevel;
  // 3. Asked once.
  if (profile) profile->returnToMenuAfterGame.reset();
  // 4. Music when none plays.
  if (audio && !audio->IsBackgroundMusicPlaying()) audio->PlayBackgroundMusic(true);
  // 5. The framework's part.
  GameEngineMenuManager::Awake();
}
