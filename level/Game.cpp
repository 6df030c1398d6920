#include "level/Game.h"

#include "framework/core/GameEngine.h"
#include "framework/data/GameEngineAppConfig.h"
#include "framework/monetization/GameEngineGameCenter.h"
#include "level/AbilityButton.h"
#include "level/AbilityPanel.h"
#include "level/Critter.h"
#include "level/Global.h"
#include "level/Goal.h"
#include "level/Hud.h"
#include "level/Spawner.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Screen.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "progress/LevelResult.h"
#include "progress/PlayerProfile.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

REGISTER_COMPONENT(Game) {
  t.Field("maxTouchDistance", &Game::maxTouchDistance);
  t.Field("timeLeft", &Game::timeLeft);
  t.Field("timeGold", &Game::timeGold);
  t.Field("timeSilver", &Game::timeSilver);
  t.Field("timeBronze", &Game::timeBronze);
  t.Field("timeDisabled", &Game::timeDisabled);
  t.Field("abilityBlocker", &Game::abilityBlocker);
  t.Field("abilityBridge", &Game::abilityBridge);
  t.Field("abilityExplode", &Game::abilityExplode);
  t.Field("abilityBomb", &Game::abilityBomb);
  t.Field("abilityJump", &Game::abilityJump);
  t.Field("abilityRush", &Game::abilityRush);
  t.Field("disableNuke", &Game::disableNuke);
  t.Field("disableSpeed", &Game::disableSpeed);
  t.Field("hintAbilityBlocker", &Game::hintAbilityBlocker);
  t.Field("abilityPanelHidden", &Game::abilityPanelHidden);
  t.Field("templateWaterParticle", &Game::templateWaterParticle);
  t.Operation("Pause", &Game::Pause);
  t.Operation("Resume", &Game::Resume);
  t.Operation("Nuke", &Game::Nuke);
  t.Operation("UpdateTime", &Game::UpdateTime);
  t.Operation("CheckJustBlockers", &Game::CheckJustBlockers);
  t.Operation("ChangeImage", &Game::ChangeImage);
  t.Operation("ShowSummary", &Game::ShowSummary);
}

namespace {
Animator* CameraAnimator() {
  Camera* cam = Camera::main();
  return cam ? cam->GetComponent<Animator>() : nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Set-up

void Game::Awake() {
  // 1. The application core exists; the player is in a level now.
  GameEngine::Initialize();
  if (auto* core = GameEngine::Instance()) core->location("Game");
  // 2. The level's times from the app configuration, the level's own values as defaults.
  if (auto* config = GameEngineAppConfig::Instance(); config && config->appConfig) {
    const std::string prefix = "Game/Level/" + SceneManager::Get().activeScene()->name();
    timeLeft = config->appConfig->getFloat(prefix + "/TimeLeft", timeLeft);
    timeGold = config->appConfig->getFloat(prefix + "/TimeGold", timeGold);
    timeSilver = config->appConfig->getFloat(prefix + "/TimeSilver", timeSilver);
    timeBronze = config->appConfig->getFloat(prefix + "/TimeBronze", timeBronze);
  }
  // 3. A time bonus earned on the summary screen.
  timeLeft += static_cast<float>(TimeBonus());
  // 4. Lists and the directory.
  critters.clear();
  spawners.clear();
  goals.clear();
  if (Widget* g = Widget::Find("Global")) global = g->GetComponent<Global>();
  // 5. Spawners, in the order the scene search returns them.
  crittersToSpawn = 0;
  for (Widget* w : Widget::FindGameObjectsWithTag("Spawner"))
    if (auto* s = w->GetComponent<Spawner>()) {
      spawners.emplace_back(s);
      crittersToSpawn += s->crittersToSpawn;
    }
  // 6. Goals.
  crittersRequired = 0;
  for (Widget* w : Widget::FindGameObjectsWithTag("Goal"))
    if (auto* g = w->GetComponent<Goal>()) {
      goals.emplace_back(g);
      crittersRequired += g->crittersRequired;
    }
  // 7. A level without a timer hides its time label.
  if (timeDisabled && global && global->hud && global->hud->labelTime)
    global->hud->labelTime->widget()->SetActive(false);
  // 8. A hidden panel starts transparent.
  if (abilityPanelHidden && global && global->abilityPanel) global->abilityPanel->SetAlpha(0);
}

void Game::Start() {
  InvokeRepeating("UpdateTime", 0.5f, 0.5f);
  InvokeRepeating("CheckJustBlockers", 1.0f, 1.0f);
  UpdateTime();
}

// ---------------------------------------------------------------------------------------
// Every frame

void Game::Update() {
  // 1. The timer runs down on game time.
  if (!gameEnded && !timeDisabled) timeLeft = std::max(0.0f, timeLeft - Time::deltaTime());
  // 2. A touch gives the selected ability.
  HandleTouchedCritter();
  // 3. End of the level?
  CheckGameFinished();
}

// ---------------------------------------------------------------------------------------
// Critters reporting

void Game::OnCritterSpawned(Critter* critter) {
  --crittersToSpawn;
  if (critter) {
    critters.emplace_back(critter);
    critter->spawnId = static_cast<int>(spawnedCritters.size());
    spawnedCritters.emplace_back(critter);
  }
  // A new walker: the level is no longer "only blockers" until the next check says so.
  justBlockers = false;
}

void Game::OnCrittersDeactivate(Critter* critter) {
  std::erase_if(critters, [critter](const Ref<Critter>& c) { return !c || c.Get() == critter; });
}

void Game::OnCrittersGoalReached(Critter* /*critter*/, bool required) {
  // Once the level has ended its result is fixed: a late arrival counts no more.
  if (gameEnded || !required) return;
  crittersSaved = std::max(0, std::min(crittersSaved + 1, crittersRequired));
}

// ---------------------------------------------------------------------------------------
// Abilities

AbilityButton* Game::ActiveButton() const {
  if (!global || !global->abilityPanel) return nullptr;
  return global->abilityPanel->activeAbilityButton.Get();
}

Ability Game::SelectedAbility() const {
  AbilityButton* b = ActiveButton();
  return b ? b->ability : Ability::Walker;
}

bool Game::CanExecuteSelectedAbility(Critter* critter) const {
  AbilityButton* b = ActiveButton();
  if (!b || !critter) return false;
  switch (b->ability) {
    case Ability::Explode:
      return critter->ability != Ability::Explode && !critter->IsExploding();
    case Ability::Jump:
      return critter->isGrounded && critter->ability == Ability::Walker;
    case Ability::Blocker:
      return critter->ability == Ability::Walker && !critter->IsExploding();
    case Ability::Bridge:
    case Ability::Rush:
    case Ability::Bomb:
      return critter->ability == Ability::Walker;
    default:
      return false;
  }
}

void Game::HandleTouchedCritter() {
  // 1. Whom did the touch find, and does it take the selected ability?
  Critter* critter = GetTouchedCritter();
  AbilityButton* button = ActiveButton();
  if (!button || !CanExecuteSelectedAbility(critter)) return;
  // 2. Stock left?
  if (button->countLeft <= 0) return;
  // 3. Use a charge.
  if (button->ability != Ability::Nuke && button->ability != Ability::Speed) --button->countLeft;
  button->UpdateCounter();
  // 4. Give it.
  switch (button->ability) {
    case Ability::Blocker:
      UnlockAchievement(1);
      critter->Block(true);
      break;
    case Ability::Bridge:
      critter->Bridge();
      break;
    case Ability::Rush:
      critter->Rush();
      break;
    case Ability::Explode:
      critter->Explode(false);
      break;
    case Ability::Jump:
      critter->Jump();
      break;
    case Ability::Bomb:
      critter->ThrowBomb();
      break;
    default:
      break;
  }
}

Critter* Game::GetTouchedCritter() const {
  // Only the first touch counts, and only in the frame in which it began.
  if (Input::touchCount() == 0) return nullptr;
  const Touch& t = Input::GetTouch(0);
  if (t.phase != TouchPhase::Began) return nullptr;
  return GetNearestCritter({t.position.x, t.position.y, 0});
}

Critter* Game::GetNearestCritter(const Vector3& p) const {
  float r = std::max(static_cast<float>(Screen::height()) * 0.0625f, maxTouchDistance);
  Critter* candidate = nullptr;
  for (const auto& ref : critters) {
    Critter* c = ref.Get();
    if (!c) continue;
    // The depth in front of the camera counts with the pixel offsets.
    float d = glm::length(p - c->GetScreenPosition());
    if (d < r) {
      candidate = c;
      r = d;
    }
  }
  return candidate;
}

void Game::OnAbilitySelected(AbilityButton* button) {
  if (!button) return;
  if (button->ability == Ability::Nuke) {
    if (!didNuke) {
      if (global && global->abilityPanel) global->abilityPanel->LockAllButtonsExcept(button);
      for (auto& s : spawners)
        if (s) s->crittersToSpawn = 0;
      for (auto& c : std::vector<Ref<Critter>>(critters))
        if (c) c->Explode(false);
      crittersToSpawn = 0;
      Invoke("Nuke", 5.0f);
      UnlockAchievement(2);
      didNuke = true;
    } else {
      for (auto& c : std::vector<Ref<Critter>>(critters))
        if (c) c->Explode(true);
      Nuke();
      CancelInvoke("Nuke");
    }
  } else if (button->ability == Ability::Speed) {
    float scale = Time::timeScale();
    if (scale == 1)
      Time::SetTimeScale(2);
    else if (scale == 2)
      Time::SetTimeScale(1);
  }
}

void Game::Nuke() {
  if (!IsHighQuality()) return;
  if (Animator* a = CameraAnimator()) a->Play("Nuke", 2, 0);
}

// ---------------------------------------------------------------------------------------
// Pause

void Game::Pause() {
  Hud* hud = global ? global->hud.Get() : nullptr;
  if (isPaused) {
    Time::SetTimeScale(oldTimeScale);
    isPaused = false;
    if (hud) hud->Resume();
  } else {
    float scale = Time::timeScale();
    oldTimeScale = scale == 0 ? 1 : scale;
    isPaused = true;
    if (hud) hud->Pause();
    Time::SetTimeScale(0);
  }
  if (global && global->abilityPanel) global->abilityPanel->RefreshSpeedButton();
}

void Game::Resume() {
  if (!isPaused) return;
  isPaused = false;
  Time::SetTimeScale(1);  // double speed is not restored on this path
  if (global && global->hud) global->hud->Resume();
  if (global && global->abilityPanel) global->abilityPanel->RefreshSpeedButton();
}

// ---------------------------------------------------------------------------------------
// Timer and star

std::string Game::FormatTime(float seconds) {
  int minutes = static_cast<int>(std::floor(seconds / 60));
  int secs = static_cast<int>(std::floor(std::fmod(seconds, 60.0f)));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, secs);
  return buf;
}

void Game::UpdateTime() {
  // 1. No timer, nothing to show.
  if (timeDisabled) return;
  // 2. The last ten seconds bring the vignette.
  if (timeLeft < 10 && !vignettingStarted) {
    if (Animator* a = CameraAnimator()) a->CrossFade("Vignetting", 0, 1);
    vignettingStarted = true;
  }
  // 3. The label.
  timeLabelText = FormatTime(timeLeft);
  if (global && global->hud) global->hud->SetTimeText(timeLabelText);
  // 4. The star still reachable; a time bonus costs every star.
  int star;
  if (TimeBonus() != 0)
    star = 4;
  else if (timeLeft > timeGold)
    star = 1;
  else if (timeLeft > timeSilver)
    star = 2;
  else if (timeLeft > timeBronze)
    star = 3;
  else
    star = 4;
  // 5. A change bumps the running star (or retires it).
  Animator* starAnimator = (global && global->hud) ? global->hud->StarAnimator() : nullptr;
  if (star != 4 && star != possibleStar) {
    possibleStar = star;
    if (starAnimator) starAnimator->Play("StarBumpAnimation", 0, 0);
  } else if (star == 4 && possibleStar != 4) {
    possibleStar = 4;
    if (starAnimator) starAnimator->Play("StarDoneAnimation", 0, 0);
  }
}

void Game::ChangeImage() {
  if (global && global->hud) global->hud->ShowStar(possibleStar);
  if (!vignettingStarted) {
    PlayHeartBeat();
    if (Animator* a = CameraAnimator()) a->Play("SingleVignetting", 1, 0);
  }
}

void Game::CheckJustBlockers() {
  justBlockers = false;
  bool any = false;
  for (const auto& c : critters) {
    if (!c) continue;
    any = true;
    if (c->ability != Ability::Blocker) return;
  }
  justBlockers = any;
}

// ---------------------------------------------------------------------------------------
// End of the level

void Game::CheckGameFinished() {
  if (!gameEnded) {
    // 1. Time out.
    if (!timeDisabled && timeLeft <= 0) gameEnded = true;
    // 2. Won.
    if (crittersSaved >= crittersRequired) {
      PlayCheer();
      gameEnded = true;
      timeDisabled = true;
      for (auto& s : spawners)
        if (s) s->finished = true;
      for (auto& c : std::vector<Ref<Critter>>(critters))
        if (c) c->Idle();
    }
    // 3. Critters still to come: decide later.
    if (crittersToSpawn > 0) return;
    // 4. Nobody left; 5. only blockers left.
    if (critters.empty()) gameEnded = true;
    if (justBlockers) gameEnded = true;
  }
  ShowSummary(1);
}

void Game::ShowSummary(float delayTime) {
  if (!gameEnded) return;
  if (!SummaryIsOpen()) {
    // Requested every frame until the summary reports open.
    Time::SetTimeScale(1);
    if (vignettingStarted)
      if (Animator* a = CameraAnimator()) a->CrossFade("Default", 1, 1);
    CancelInvoke("Nuke");
    RequestSummary(didNuke ? 2 : delayTime);
    return;
  }
  // The HUD fades out in one second.
  FadeHud(Time::deltaTime());
}

// ---------------------------------------------------------------------------------------
// Links to the services and menus around the level

void Game::UnlockAchievement(int index) {
  if (auto* center = GameEngineGameCenter::Instance()) center->UnlockAchievement(index);
}

bool Game::IsHighQuality() const { return QualitySettings::GetQualityLevel() == 2; }

int Game::TimeBonus() const {
  auto* profile = PlayerProfile::Instance();
  return profile ? profile->timeBonus : 0;
}

void Game::PlayHeartBeat() {
  if (global) global->PlayAtMainCamera(global->audioClipHeartBeat);
}

void Game::PlayCheer() {
  if (global) global->PlayAtMainCamera(global->audioClipCheer);
}

bool Game::SummaryIsOpen() const { return false; }

void Game::RequestSummary(float /*openDelay*/) {
  // The summary menu is what records a win; until it exists the request records it, once,
  // so the progress is on disk before the level is left.
  if (resultRecorded_) return;
  resultRecorded_ = true;
  if (crittersSaved < crittersRequired) return;
  auto* profile = PlayerProfile::Instance();
  Scene* scene = SceneManager::Get().activeScene();
  if (!profile || !scene || scene->name().rfind("Level_", 0) != 0) return;
  try {
    LevelResult::RecordWin(*profile, scene->name(), timeLeft, {timeGold, timeSilver, timeBronze}, profile->timeBonus);
  } catch (const std::invalid_argument& e) {
    Log::Warning("Game: the result of \"{}\" is not recorded: {}", scene->name(), e.what());
  }
}

void Game::FadeHud(float amount) {
  if (!global || !global->hudCanvasGroup) return;
  CanvasGroup* g = global->hudCanvasGroup.Get();
  if (g->alpha > 0) g->alpha = std::max(0.0f, g->alpha - amount);
}
