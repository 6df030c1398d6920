#pragma once
// The level controller, on the object "Game" of every level scene: gathers spawners and
// goals, takes the level's times from the app configuration, counts the time down, turns a
// touch on a critter into the selected ability, carries out Nuke and Speed, pauses and
// resumes, decides when the level is over, keeps the star still reachable and hands over to
// the summary.

#include "level/Ability.h"
#include "platform/core/Component.h"

#include <string>
#include <vector>

class AbilityButton;
class Critter;
class Global;
class Goal;
class Spawner;

class Game : public Component {
 public:
  // Level values (set per placed object) and state, in declared order.
  /// Smallest pick radius, screen pixels.
  float maxTouchDistance = 50;
  /// Seconds left; replaced at set-up from the configuration.
  float timeLeft = 120;
  /// A gold star needs more than this many seconds left; silver and bronze alike.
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
  bool gameEnded = false;
  int crittersSaved = 0;
  int crittersRequired = 0;
  int crittersToSpawn = 0;
  bool justBlockers = false;
  /// The star still reachable: 1 gold, 2 silver, 3 bronze, 4 none.
  int possibleStar = 1;
  bool vignettingStarted = false;
  TemplateRef templateWaterParticle;

  /// The time label's text as UpdateTime last wrote it ("01:07").
  std::string timeLabelText;
  /// Every critter spawned in this level, in spawn order (for traces and tools; entries of
  /// destroyed critters read as null).
  std::vector<Ref<Critter>> spawnedCritters;

  // Operations.
  void OnCritterSpawned(Critter* critter);
  void OnCrittersDeactivate(Critter* critter);
  void OnCrittersGoalReached(Critter* critter, bool required);
  void OnAbilitySelected(AbilityButton* abilityButton);
  bool CanExecuteSelectedAbility(Critter* critter) const;
  void HandleTouchedCritter();
  Critter* GetTouchedCritter() const;
  Critter* GetNearestCritter(const Vector3& screenPosition) const;
  void Pause();
  void Resume();
  void Nuke();
  void UpdateTime();
  void CheckJustBlockers();
  void ChangeImage();
  void ShowSummary(float delayTime);
  void CheckGameFinished();

  /// The ability of the panel's selected button, or Walker when none is selected.
  Ability SelectedAbility() const;
  /// "mm:ss" of a number of seconds, each part with at least two digits.
  static std::string FormatTime(float seconds);

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  AbilityButton* ActiveButton() const;
  // Links to the services and menus around the level.
  void UnlockAchievement(int index);
  bool IsHighQuality() const;
  int TimeBonus() const;
  void PlayHeartBeat();
  void PlayCheer();
  bool SummaryIsOpen() const;
  void RequestSummary(float openDelay);
  void FadeHud(float amount);
  bool resultRecorded_ = false;
};
