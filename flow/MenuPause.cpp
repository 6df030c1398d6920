/*
 * Puts the pause menu on and off the menu stack as the level's pause flag changes. Awake finds the
 * level and subscribes to its pause event, and OnPauseChanged then reads the flag from the level,
 * so the menu keeps no pause state of its own. B and automatic play go through the resume handler,
 * so they act just as the button does.
 */
#include "flow/MenuPause.h"

#include "framework/core/GameEngineMenuManager.h"
#include "framework/input/BackKey.h"
#include "framework/services/GameEngineAudio.h"
#include "level/Game.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Widget.h"
#include "platform/input/Input.h"
#include "progress/PlayerProfile.h"

REGISTER_COMPONENT(MenuPause) {
  t.Base<Menu>();
  t.Field("game", &MenuPause::game);
  t.Field("disconnectHint", &MenuPause::disconnectHint);
  t.Operation("OnAbortClicked", &MenuPause::OnAbortClicked);
  t.Operation("OnRestartClicked", &MenuPause::OnRestartClicked);
  t.Operation("OnResumeClicked", &MenuPause::OnResumeClicked);
}

namespace {

void PauseClick() {
  if (auto* audio = GameEngineAudio::Instance()) audio->Click(false);
}

}  // namespace

void MenuPause::Awake() {
  Menu::Awake();
  if (!game)
    if (Widget* g = Widget::Find("Game")) game = g->GetComponent<Game>();
  // Owned by this menu: the subscription ends with it.
  if (Game* level = game.Get()) level->pauseChangedEvent.Subscribe([this] { OnPauseChanged(); }, this);
}

void MenuPause::OnPauseChanged() {
  GameEngineMenuManager* manager = GameEngineMenuManager::Find();
  Game* level = game.Get();
  if (!manager || !level) return;
  if (Widget* hint = disconnectHint.Get()) hint->SetActive(level->isPaused && level->pausedByDisconnect);
  // The pop needs this menu to be the current one: OnResumeClicked has popped it before the level
  // resumes, and a second pop must not follow.
  if (level->isPaused)
    manager->PushMenu(this);
  else if (manager->CurrentMenu.Get() == this)
    manager->PopMenu(this);
}

void MenuPause::OnAbortClicked() {
  // This way out never calls Resume, so normal speed is set here.
  Time::SetTimeScale(1);
  PauseClick();
  if (auto* profile = PlayerProfile::Instance()) {
    // The level's name is read while its scene is still the active one, so this comes before
    // LoadScene.
    if (Scene* scene = SceneManager::Get().activeScene()) profile->lastPlayedLevel = scene->name();
    profile->returnToMenuAfterGame = kMenuLevel;
  }
  SceneManager::Get().LoadScene(kMenuScene);
}

void MenuPause::OnRestartClicked() {
  PauseClick();
  if (Game* level = game.Get()) level->Restart();
}

void MenuPause::OnResumeClicked() {
  PauseClick();
  PopMenu();
  if (Game* level = game.Get()) level->Resume();
}

void MenuPause::Update() {
  Menu::Update();
  if (!Input::GetKeyDown("button b") || IsClosing || !IsInteractable()) return;
  // Take comes last, so a press is claimed only when this menu is on top.
  if (GameEngineMenuManager* manager = GameEngineMenuManager::Find(); manager && manager->IsTopLevelAndOpen(this))
    if (BackKey::Take()) OnResumeClicked();
}

void MenuPause::UpdateAutoplay() {
  if (IsClosing || !IsOpen()) return;
  OnResumeClicked();
}
