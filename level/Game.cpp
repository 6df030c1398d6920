#include "level/Game.h"

#include "framework/core/GameEngine.h"
#include "framework/core/GameEngineAutoplay.h"
#include "framework/core/GameEngineBuildConfiguration.h"
#include "framework/core/GameEngineMenuManager.h"
#include "framework/data/GameEngineAppConfig.h"
#include "framework/input/GameEngineInput.h"
#include "framework/monetization/GameEngineGameCenter.h"
#include "framework/services/QualityLevel.h"
#include "level/AbilityButton.h"
#include "level/AbilityPanel.h"
#include "level/Critter.h"
#include "level/Global.h"
#include "level/Goal.h"
#include "level/Hud.h"
#include "level/LevelRunner.h"
#include "level/Spawner.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/RequireReference.h"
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
#include <filesystem>
#include <limits>
#include <optional>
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
  try {
    SetUp();
  } catch (const std::exception& e) {
    setUp_ = false;
    Log::Error("Game: the level could not be set up ({}); it ends at once and is not won", e.what());
  }
}

void Game::SetUp() {
  // 1. The application core exists; the player is in a level now.
  GameEngine::Initialize();
  if (auto* core = GameEngine::Instance()) core->location("Game");
  // 2. The level's times from the app configuration, the level's own values as defaults.
  ReadConfiguredTimes();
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
  // Without its directory the level has no HUD, panel or sounds to play with.
  setUp_ = RequireReference(*this, "global", global);
}

void Game::ReadConfiguredTimes() {
  auto* config = GameEngineAppConfig::Instance();
  if (!config || !config->appConfig) return;
  const std::string prefix = "Game/Level/" + SceneManager::Get().activeScene()->name();
  timeLeft = ConfiguredTime(*config->appConfig, prefix + "/TimeLeft", timeLeft);
  timeGold = ConfiguredTime(*config->appConfig, prefix + "/TimeGold", timeGold);
  timeSilver = ConfiguredTime(*config->appConfig, prefix + "/TimeSilver", timeSilver);
  timeBronze = ConfiguredTime(*config->appConfig, prefix + "/TimeBronze", timeBronze);
}

float Game::ConfiguredTime(const GameEnginePropertyList& config, const std::string& key, float fallback) {
  const std::optional<PlistValue> value = config.GetValue(key);
  if (!value) return fallback;
  // The document comes from outside: each value is read on its own, and a bad one keeps the
  // scene's value instead of stopping the set-up. A time is a number or a number's text (a
  // yes/no or a date is none).
  double seconds = std::numeric_limits<double>::quiet_NaN();
  const PlistKind kind = KindOf(*value);
  if (kind == PlistKind::Int || kind == PlistKind::Float || kind == PlistKind::Double || kind == PlistKind::String) {
    try {
      seconds = config.getDouble(key, fallback);
    } catch (const PropertyListConversionError&) {
      // Text that is no number: unusable, reported below.
    }
  }
  if (!std::isfinite(seconds) || seconds <= 0 || seconds > kMaxConfiguredTime) {
    Log::Warning("Game: the configured {} ({}) is no time from 0 to {} s; the level's {} s stay", key,
                 GameEnginePropertyList::TextOf(*value), kMaxConfiguredTime, fallback);
    return fallback;
  }
  return static_cast<float>(seconds);
}

void Game::Start() {
  if (!setUp_) return;
  // Owned by the level: the subscription ends with it.
  GameEngineInput::onControllerDisconnected.Subscribe([this] { OnControllerDisconnected(); }, this);
  if (GameEngineAutoplay::IsActive()) LoadAutoplayReplay();
  // The directory's pieces have all woken by now: the HUD and panel take the level's looks.
  if (!global->IsComplete()) {
    setUp_ = false;
    Log::Error("Game: the directory \"Global\" misses pieces (see above); the level ends at once and is not won");
    return;
  }
  // A level without a timer hides its time label; a hidden panel starts transparent.
  if (timeDisabled) global->hud->labelTime->widget()->SetActive(false);
  if (abilityPanelHidden) global->abilityPanel->SetAlpha(0);
  // The timer label and the only-blockers check repeat on game time.
  InvokeRepeating("UpdateTime", kUpdateTimePeriod, kUpdateTimePeriod);
  InvokeRepeating("CheckJustBlockers", kCheckJustBlockersPeriod, kCheckJustBlockersPeriod);
  UpdateTime();
}

// ---------------------------------------------------------------------------------------
// Every frame

void Game::Update() {
  if (!setUp_) {
    // A level that could not be set up is over before it began.
    gameEnded = true;
    ReportEnd();
    if (!summaryRequested_) {
      summaryRequested_ = true;
      RequestSummary(kSummaryDelay);
    }
    return;
  }
  ++levelFrames_;
  // 1. The timer runs down on game time.
  if (!gameEnded && !timeDisabled) timeLeft = std::max(0.0f, timeLeft - Time::deltaTime());
  // 2. A touch gives the selected ability.
  HandleTouchedCritter();
  // 3. End of the level?
  CheckGameFinished();
  // 4. The keys a player reaches for.
  HandleKeys();
  // 5. The next frame's replay input. A level being left queues none (it would reach the
  //    next scene) and lets go of a press of its replay, which would otherwise stay held.
  if (!restarting_)
    PlayAutoplayReplay();
  else
    ReleaseAutoplayPointer();
}

void Game::HandleKeys() {
  if (Input::GetKeyDown(kRestartKey)) {
    Restart();
    return;
  }
  // Pausing is for a level in play; once it has ended the summary leads on.
  if (gameEnded) return;
  // The keys, or the controller's Start: as the HUD's pause button, a toggle that returns to
  // the speed it paused.
  bool pause =
      std::any_of(std::begin(kPauseKeys), std::end(kPauseKeys), [](const char* k) { return Input::GetKeyDown(k); });
  if (GameEngineInput* input = GameEngineInput::Instance()) pause = pause || input->GetButtonDown("Pause", -1);
  if (pause) Pause();
}

void Game::OnControllerDisconnected() {
  // Unplugged during play: the level waits, and the pause menu says how to go on.
  if (!setUp_ || gameEnded || isPaused) return;
  pausedByDisconnect = true;
  Pause();
}

void Game::Restart() {
  Scene* scene = SceneManager::Get().activeScene();
  if (!scene) return;
  // The level starts over at normal speed, with the same time bonus.
  restarting_ = true;
  Time::SetTimeScale(1);
  SceneManager::Get().LoadScene(scene->name());
}

// ---------------------------------------------------------------------------------------
// Automatic play

void Game::LoadAutoplayReplay() {
  // The level's proof replay, from the first content folder that has one; without it the
  // level plays on by itself until it ends.
  Scene* scene = SceneManager::Get().activeScene();
  if (!scene) return;
  for (const auto& dir : Engine::Current().resources().contentDirs()) {
    const std::filesystem::path file = dir / "replays" / (scene->name() + ".jsonl");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) continue;
    std::string error;
    if (!LevelRunner::ReadReplay(file, autoplayReplay_, error))
      Log::Warning("Game: the replay {} is not played: {}", file.string(), error);
    else
      Log::Info("Game: automatic play plays {} ({} events)", file.string(), autoplayReplay_.size());
    return;
  }
}

void Game::PlayAutoplayReplay() {
  // Events of the level's frame N are queued in frame N - 1 (input applies them at the start
  // of the next frame), as for a replay given on the command line.
  while (nextAutoplayEvent_ < autoplayReplay_.size() && autoplayReplay_[nextAutoplayEvent_].frame <= levelFrames_ + 1) {
    const ReplayEvent& e = autoplayReplay_[nextAutoplayEvent_++];
    if (e.kind == ReplayEvent::Kind::Down) autoplayPress_ = e;
    if (e.kind == ReplayEvent::Kind::Up) autoplayPress_.reset();
    LevelRunner::Inject(e);
  }
}

void Game::ReleaseAutoplayPointer() {
  if (!autoplayPress_) return;
  ReplayEvent up = *autoplayPress_;
  up.kind = ReplayEvent::Kind::Up;
  LevelRunner::Inject(up);
  autoplayPress_.reset();
}

// ---------------------------------------------------------------------------------------
// Critters reporting

void Game::OnCritterSpawned(Critter* critter) {
  --crittersToSpawn;
  // A critter that could not be set up has switched itself off: it takes no part.
  if (critter && critter->widget()->activeSelf()) {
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

AbilityButton* Game::ActiveButton() const { return setUp_ ? global->abilityPanel->activeAbilityButton.Get() : nullptr; }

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
      UnlockAchievement(kAchievementBlocker);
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

void Game::PressAt(Vector2 screenPosition) { cursorPress_ = screenPosition; }

Critter* Game::GetTouchedCritter() const {
  // A cursor press counts as a touch there.
  if (cursorPress_) {
    const Vector2 p = *cursorPress_;
    cursorPress_.reset();
    return GetNearestCritter({p.x, p.y, 0});
  }
  // Only the first touch counts, and only in the frame in which it began. In couch mode the
  // level is played with the controller alone.
  if (GameEngineInput::OnTV()) return nullptr;
  if (Input::touchCount() == 0) return nullptr;
  const Touch& t = Input::GetTouch(0);
  if (t.phase != TouchPhase::Began) return nullptr;
  return GetNearestCritter({t.position.x, t.position.y, 0});
}

Critter* Game::GetNearestCritter(const Vector3& p) const {
  float r = std::max(static_cast<float>(Screen::height()) * kTouchRadiusScreenShare, maxTouchDistance);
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
  if (!button || !setUp_) return;
  if (button->ability == Ability::Nuke) {
    if (!didNuke) {
      global->abilityPanel->LockAllButtonsExcept(button);
      for (auto& s : spawners)
        if (s) s->crittersToSpawn = 0;
      for (auto& c : std::vector<Ref<Critter>>(critters))
        if (c) c->Explode(false);
      crittersToSpawn = 0;
      Invoke("Nuke", kNukeDelay);
      UnlockAchievement(kAchievementNuke);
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
  if (!setUp_) return;
  // A level that has ended is not paused again: its summary is on the way.
  if (gameEnded && !isPaused) return;
  if (isPaused) {
    isPaused = false;
    pausedByDisconnect = false;
    SetTimeScale(oldTimeScale);
    global->hud->Resume();
  } else {
    float scale = Time::timeScale();
    oldTimeScale = scale == 0 ? 1 : scale;
    isPaused = true;
    global->hud->Pause();
    SetTimeScale(0);
  }
  pauseChangedEvent.Raise();
}

void Game::Resume() {
  if (!isPaused || !setUp_) return;
  isPaused = false;
  pausedByDisconnect = false;
  SetTimeScale(1);  // double speed is not restored on this path
  global->hud->Resume();
  pauseChangedEvent.Raise();
}

void Game::SetTimeScale(float scale) {
  Time::SetTimeScale(scale);
  // The Speed button shows double speed exactly while the level runs at it.
  global->abilityPanel->RefreshSpeedButton();
}

// ---------------------------------------------------------------------------------------
// Timer and star

std::string Game::FormatTime(float seconds) {
  // Below zero and NaN read as nothing left; the cast to whole numbers stays in range.
  const double shown = seconds > 0 ? std::min<double>(seconds, kMaxShownTime) : 0.0;
  const long long minutes = static_cast<long long>(std::floor(shown / 60));
  const long long secs = static_cast<long long>(std::floor(std::fmod(shown, 60.0)));
  return Format("{:02}:{:02}", minutes, secs);
}

void Game::UpdateTime() {
  // 1. No timer (or no level), nothing to show.
  if (timeDisabled || !setUp_) return;
  // 2. The last ten seconds bring the vignette.
  if (timeLeft < kVignetteTime && !vignettingStarted) {
    if (Animator* a = CameraAnimator()) a->CrossFade("Vignetting", 0, 1);
    vignettingStarted = true;
  }
  // 3. The label.
  timeLabelText = FormatTime(timeLeft);
  global->hud->SetTimeText(timeLabelText);
  // 4. The star still reachable; a time bonus costs every star.
  // The summary's rule judges it, so the star the player sees running is the one awarded.
  ReachableStar star = ReachableStar::None;
  if (TimeBonus() == 0) {
    switch (LevelResult::StarFor(timeLeft, {timeGold, timeSilver, timeBronze})) {
      case LevelResult::kGold:
        star = ReachableStar::Gold;
        break;
      case LevelResult::kSilver:
        star = ReachableStar::Silver;
        break;
      case LevelResult::kBronze:
        star = ReachableStar::Bronze;
        break;
      case LevelResult::kNone:
        break;
    }
  }
  // 5. A change bumps the running star (or retires it).
  Animator* starAnimator = global->hud->StarAnimator();
  if (star != ReachableStar::None && star != possibleStar) {
    possibleStar = star;
    starAnimator->Play("StarBumpAnimation", 0, 0);
  } else if (star == ReachableStar::None && possibleStar != ReachableStar::None) {
    possibleStar = ReachableStar::None;
    starAnimator->Play("StarDoneAnimation", 0, 0);
  }
}

void Game::ChangeImage() {
  if (!setUp_) return;
  global->hud->ShowStar(possibleStar);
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
    if (IsWon()) {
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
    // 4. Nobody left, or only blockers left.
    if (critters.empty()) gameEnded = true;
    if (justBlockers) gameEnded = true;
  }
  if (gameEnded) ReportEnd();
  ShowSummary(kSummaryDelay);
}

void Game::ReportEnd() {
  if (endReported_) return;
  endReported_ = true;
  // The win is on disk before anything offers to go on.
  if (IsWon()) RecordWin();
  levelEndedEvent.Raise();
}

void Game::ShowSummary(float delayTime) {
  if (!gameEnded || !setUp_) return;
  if (!summaryRequested_) {
    // Asked for once: from then on the summary leads (its retry and continue close it again,
    // and the star and the scores are its work of one opening).
    summaryRequested_ = true;
    if (isPaused) {
      isPaused = false;
      global->hud->Resume();
      pauseChangedEvent.Raise();
    }
    SetTimeScale(1);
    if (vignettingStarted)
      if (Animator* a = CameraAnimator()) a->CrossFade("Default", 1, 1);
    CancelInvoke("Nuke");
    RequestSummary(didNuke ? kSummaryDelayAfterNuke : delayTime);
    return;
  }
  // Once it is open the HUD fades out in one second.
  if (SummaryIsOpen()) FadeHud(Time::deltaTime());
}

// ---------------------------------------------------------------------------------------
// Links to the services and menus around the level

void Game::UnlockAchievement(int index) {
  if (auto* center = GameEngineGameCenter::Instance()) center->UnlockAchievement(index);
}

bool Game::IsHighQuality() const { return QualitySettings::GetQualityLevel() == static_cast<int>(QualityLevel::High); }

int Game::TimeBonus() const {
  auto* profile = PlayerProfile::Instance();
  return profile ? profile->timeBonus : 0;
}

void Game::PlayHeartBeat() { global->PlayAtMainCamera(global->audioClipHeartBeat); }

void Game::PlayCheer() { global->PlayAtMainCamera(global->audioClipCheer); }

bool Game::SummaryIsOpen() const {
  auto* menus = GameEngineMenuManager::Find();
  GameEngineMenu* current = menus ? menus->CurrentMenu.Get() : nullptr;
  return current && current->widget()->name == kSummaryMenu && current->IsOpen();
}

void Game::RequestSummary(float openDelay) {
  // A scene without menus (a test, a tool) simply has no manager to ask.
  if (auto* menus = GameEngineMenuManager::Find()) menus->ShowMenu(kSummaryMenu, openDelay);
}

void Game::RecordWin() {
  auto* profile = PlayerProfile::Instance();
  Scene* scene = SceneManager::Get().activeScene();
  if (!profile || !scene || scene->name().rfind("Level_", 0) != 0) return;
  try {
    recordedStar = LevelResult::RecordWin(*profile, scene->name(), timeLeft, {timeGold, timeSilver, timeBronze},
                                          profile->timeBonus);
  } catch (const std::invalid_argument& e) {
    Log::Warning("Game: the result of \"{}\" is not recorded: {}", scene->name(), e.what());
  }
}

void Game::FadeHud(float amount) {
  CanvasGroup* g = global->hudCanvasGroup.Get();
  if (g->alpha > 0) g->alpha = std::max(0.0f, g->alpha - amount);
}
