/*
 * Keeps one automatic-play instance in a file-level reference, which Awake sets and OnDestroy
 * clears. Current falls back to the game's provider when that reference is empty, while IsActive
 * reads the reference alone. Awake settles whether the build permits automatic play before
 * EnableAutoplay tests that permission.
 */
#include "framework/core/GameEngineAutoplay.h"

#include "framework/core/GameEngineGameProfile.h"
#include "framework/core/GameEngineMenu.h"
#include "platform/core/Log.h"

#include <algorithm>

REGISTER_COMPONENT(GameEngineAutoplay) {
  t.Field("isAutoplayActive", &GameEngineAutoplay::isAutoplayActive);
  t.Field("canAutoplayBeEnabled", &GameEngineAutoplay::canAutoplayBeEnabled);
}

namespace {
std::function<GameEngineAutoplay*()>& AutoplayProvider() {
  // A function-local static is built on first call, so SetProvider also works from another file's
  // static initialiser.
  static std::function<GameEngineAutoplay*()> provider;
  return provider;
}
Ref<GameEngineAutoplay> gAutoplay;
}  // namespace

void GameEngineAutoplay::SetProvider(std::function<GameEngineAutoplay*()> provider) {
  AutoplayProvider() = std::move(provider);
}

GameEngineAutoplay* GameEngineAutoplay::Current() {
  if (GameEngineAutoplay* a = gAutoplay.Get()) return a;
  // Calling an empty std::function throws, hence the test first.
  return AutoplayProvider() ? AutoplayProvider()() : nullptr;
}

bool GameEngineAutoplay::IsActive() {
  GameEngineAutoplay* a = gAutoplay.Get();
  return a && a->isAutoplayActive;
}

void GameEngineAutoplay::Awake() {
  gAutoplay = this;
  // Both flags are recomputed here, so values loaded through the registered fields do not survive
  // Awake.
  isAutoplayActive = false;
  GameEngineGameProfileBase* profile = GameEngineGameProfileBase::Current();
  canAutoplayBeEnabled = profile && profile->isDebugBuild;
  if (canAutoplayBeEnabled &&
      std::find(commandLineArgs.begin(), commandLineArgs.end(), "AutoPlay") != commandLineArgs.end())
    EnableAutoplay();
}

void GameEngineAutoplay::OnDestroy() {
  // An instance that has already been replaced must not clear its successor's registration.
  if (gAutoplay.Get() == this) gAutoplay = nullptr;
}

bool GameEngineAutoplay::EnableAutoplay() {
  if (!canAutoplayBeEnabled) {
    Log::Warning("GameEngineAutoplay: automatic play needs a debug build");
    return false;
  }
  isAutoplayActive = true;
  Log::Info("GameEngineAutoplay: automatic play on");
  return true;
}

bool GameEngineAutoplay::IsMenuInteractable(const GameEngineMenu* menu, bool allowedIfAutoplayDisabled) {
  if (!IsActive()) return allowedIfAutoplayDisabled;
  return menu && menu->IsOpen() && menu->IsInteractable() && !menu->IsSpinnerActive();
}
