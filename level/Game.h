#pragma once
// The level controller, on the object "Game" of every level scene: gathers spawners and
// goals, takes the level's times from the app configuration, counts the time down, turns a
// touch on a critter into the selected ability, carries out Nuke and Speed, pauses and
// resumes, decides when the level is over, keeps the star still reachable and hands over to
// the summary.
//
// The level reports its end, it does not drive the screens after it: when the level ends it
// records a win in the player's progress, raises `levelEndedEvent` (the result is then read
// from the controller) and asks the scene's menu manager for the summary. A level whose
// controller could not be set up (no directory "Global", or an error while setting up) is
// over in its first frame and never won; it stores nothing.

#include "framework/core/GameEngineEvent.h"
#include "level/Ability.h"
#include "level/ReachableStar.h"
#include "level/ReplayEvent.h"
#include "platform/core/Component.h"
#include "progress/LevelResult.h"

#include <optional>
#include <string>
#include <vector>

class AbilityButton;
class Critter;
class GameEnginePropertyList;
class Global;
class Goal;
class Spawner;

class Game : public Component {
 public:
  /// Object name of the summary menu the level asks the menu manager for.
  static constexpr const char* kSummaryMenu = "MenuSummary";
  /// Longest level time a downloaded configuration may set, seconds (a day).
  static constexpr float kMaxConfiguredTime = 24 * 60 * 60;
  /// Touch pick radius as a share of the screen height (the radius is at least maxTouchDistance).
  static constexpr float kTouchRadiusScreenShare = 0.0625f;
  /// The time left below which the vignette starts, seconds.
  static constexpr float kVignetteTime = 10;
  /// Seconds after the first nuke press until the camera's nuke effect.
  static constexpr float kNukeDelay = 5;
  /// Repeat periods of the timer label and of the only-blockers check, seconds.
  static constexpr float kUpdateTimePeriod = 0.5f;
  static constexpr float kCheckJustBlockersPeriod = 1;
  /// Delay before the summary opens, seconds; longer after a nuke, so the bursts are seen.
  static constexpr float kSummaryDelay = 1;
  static constexpr float kSummaryDelayAfterNuke = 2;
  /// Keys that pause the level and resume it, and the key that restarts it.
  static constexpr const char* kPauseKeys[] = {"escape", "p"};
  static constexpr const char* kRestartKey = "r";
  /// Achievements unlocked by the first blocker and by the nuke.
  static constexpr int kAchievementBlocker = 1;
  static constexpr int kAchievementNuke = 2;

  // Level values (set per placed object) and state, in declared order.
  /// Smallest pick radius, screen pixels.
  float maxTouchDistance = 50;
  /// Seconds left; replaced at set-up from the configuration.
  float timeLeft = 120;
  /// A gold star needs at least this many seconds left; silver and bronze alike.
  float timeGold = 90;
  float timeSilver = 60;
  float timeBronze = 30;
  bool timeDisabled = false;
  int abilityBlocker = 0;
  int abilityBridge = 0;
  int abilityExplode = 0;
  int abilityBomb = 0;
  int abilityJump = 0;
  int abilityRush = 0;
  bool disableNuke = false;
  bool disableSpeed = false;
  bool hintAbilityBlocker = false;
  bool abilityPanelHidden = false;
  float oldTimeScale = 0;
  bool didNuke = false;
  std::vector<Ref<Critter>> critters;
  std::vector<Ref<Spawner>> spawners;
  std::vector<Ref<Goal>> goals;
  Ref<Global> global;
  bool isPaused = false;
  /// The pause came from an unplugged controller (the pause menu then says how to resume).
  bool pausedByDisconnect = false;
  bool gameEnded = false;
  int crittersSaved = 0;
  int crittersRequired = 0;
  int crittersToSpawn = 0;
  bool justBlockers = false;
  /// The star still reachable.
  ReachableStar possibleStar = ReachableStar::Gold;
  bool vignettingStarted = false;
  TemplateRef templateWaterParticle;

  /// The time label's text as UpdateTime last wrote it ("01:07").
  std::string timeLabelText;
  /// Every critter spawned in this level, in spawn order (for traces and tools; entries of
  /// destroyed critters read as null).
  std::vector<Ref<Critter>> spawnedCritters;
  /// Raised once, in the frame the level ends; the result is then read from this controller
  /// (IsWon, crittersSaved, crittersRequired, timeLeft, the star times).
  GameEngineEvent<> levelEndedEvent;
  /// Raised each time `isPaused` changes (the pause menu comes and goes with it).
  GameEngineEvent<> pauseChangedEvent;
  /// The star a won level stored for this run (none when it stored none: a worse run than the
  /// stored one, a time bonus, or a level that was not won).
  LevelResult::Star recordedStar = LevelResult::kNone;

  // Operations.
  void OnCritterSpawned(Critter* critter);
  void OnCrittersDeactivate(Critter* critter);
  void OnCrittersGoalReached(Critter* critter, bool required);
  void OnAbilitySelected(AbilityButton* abilityButton);
  bool CanExecuteSelectedAbility(Critter* critter) const;
  void HandleTouchedCritter();
  /// A press at a screen point that is not a touch (the controller's cursor): in this frame,
  /// or the next when the controller has already run, it takes the road of a touch.
  void PressAt(Vector2 screenPosition);
  Critter* GetTouchedCritter() const;
  Critter* GetNearestCritter(const Vector3& screenPosition) const;
  void Pause();
  void Resume();
  /// Loads the level afresh at normal speed (the profile's time bonus stays).
  void Restart();
  void Nuke();
  void UpdateTime();
  void CheckJustBlockers();
  void ChangeImage();
  void ShowSummary(float delayTime);
  void CheckGameFinished();

  /// The ability of the panel's selected button, or Walker when none is selected.
  Ability SelectedAbility() const;
  /// Whether the controller was set up; a level that was not is never won.
  bool IsSetUp() const { return setUp_; }
  /// Enough critters saved in a level that was set up.
  bool IsWon() const { return setUp_ && crittersSaved >= crittersRequired; }
  /// "mm:ss" of a number of seconds, each part with at least two digits. Any value gives a
  /// label: below 0 and NaN read 00:00, very large values stop at kMaxShownTime.
  static std::string FormatTime(float seconds);
  /// The largest time the label shows, seconds.
  static constexpr float kMaxShownTime = 1e7f;
  /// A level time from the downloaded configuration `config` under `key`, or `fallback` (the
  /// scene's value) when the key is missing or holds no usable time: not a number, not finite,
  /// not above 0, or over kMaxConfiguredTime. An unusable value is logged.
  static float ConfiguredTime(const GameEnginePropertyList& config, const std::string& key, float fallback);

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void SetUp();
  void ReadConfiguredTimes();
  AbilityButton* ActiveButton() const;
  void ReportEnd();
  void HandleKeys();
  // Links to the services and menus around the level.
  void UnlockAchievement(int index);
  bool IsHighQuality() const;
  int TimeBonus() const;
  void PlayHeartBeat();
  void PlayCheer();
  bool SummaryIsOpen() const;
  void RequestSummary(float openDelay);
  void RecordWin();
  void FadeHud(float amount);
  /// Sets the game's time scale, with the Speed button's look.
  void SetTimeScale(float scale);
  void LoadAutoplayReplay();
  void PlayAutoplayReplay();
  void ReleaseAutoplayPointer();
  bool setUp_ = false;
  bool endReported_ = false;
  bool summaryRequested_ = false;
  /// Frames this level has run; the proof replay counts its frames by them.
  std::uint64_t levelFrames_ = 0;
  std::vector<ReplayEvent> autoplayReplay_;
  std::size_t nextAutoplayEvent_ = 0;
  bool restarting_ = false;                     ///< the level's scene loads again at the end of this frame
  std::optional<ReplayEvent> autoplayPress_;    ///< the replay's press not yet let go
  mutable std::optional<Vector2> cursorPress_;  ///< a cursor press waiting for the touch road
  /// Pauses the level when its controller is unplugged (as a console game does).
  void OnControllerDisconnected();
};
