#pragma once
// The summary that opens in a level scene once the level has ended: whether it was won, the
// star of this run, the critters saved, and the way on: retry (the level again), continue
// (back to the level list) or, after a loss, the menu button (as continue). It also offers
// extra time for a rewarded video, shown when the build has an ads service to play one, the
// configuration grants seconds for it and the build supports videos.
//
// The level has already stored its result when the summary opens (the completion, and the
// star when the run earned one no worse than the stored one): the summary shows that star,
// plays its sound, counts the totals for the achievements and leaderboards and offers the
// rating prompt, once per opening.

#include "flow/Menu.h"
#include "progress/LevelResult.h"

#include <memory>
#include <string>

class AudioClip;
class Button;
class Game;
class Image;
class Sprite;
class Text;
class Widget;

class MenuSummary : public Menu {
 public:
  /// Seconds per watched video, from the configuration; 0 hides the offer.
  static constexpr const char* kSecondsRewardKey = "Game/SecondsReward";
  static constexpr int kDefaultSecondsReward = 30;
  /// Seconds after retry or continue until the camera plays "LevelEnd".
  static constexpr float kLevelEndDelay = 0.8f;
  /// The menu scene continue leads to, and the menu it opens there.
  static constexpr const char* kMenuScene = "Menu";
  static constexpr const char* kMenuLevel = "MenuLevel";
  /// Achievements: a gold star, every level with gold, every level completed.
  static constexpr int kAchievementGold = 0;
  static constexpr int kAchievementAllGold = 3;
  static constexpr int kAchievementAllCompleted = 4;
  /// Leaderboards of the gold, silver and bronze counts.
  static constexpr int kLeaderboardGold = 0, kLeaderboardSilver = 1, kLeaderboardBronze = 2;

  // Fields, in declared order.
  /// The level controller (the object "Game").
  Ref<Game> game;
  /// "saved / required".
  Ref<Text> labelCritters;
  /// The level's readable name.
  Ref<Text> labelLevel;
  /// The headline: "WELL DONE!", "TIME'S UP!" or "INCOMPLETE".
  Ref<Text> labelText;
  /// The star of this run.
  Ref<Image> imageStar;
  std::shared_ptr<Sprite> spriteStarGold, spriteStarSilver, spriteStarBronze;
  /// Back to the level list after a win.
  Ref<Button> buttonContinue;
  /// Caption of buttonScores.
  Ref<Text> labelScores;
  /// Played when a star was recorded.
  std::shared_ptr<AudioClip> audioClipStars;
  /// Caption of the extra-time offer ("+30sec").
  Ref<Text> labelWatchVideo;
  /// Seconds won per watched video.
  int secondsOnVideoWatch = 0;
  /// The extra-time offer.
  Ref<Widget> buttonPlus;
  /// "MENU" after a loss (the leaderboards after a win, hidden then).
  Ref<Widget> buttonScores;
  /// When the summary has closed: load the menu scene (true) or the level again (false).
  bool backToMain = false;

  /// The star shown for this run (none when the run stored none).
  LevelResult::Star shownStar() const { return shownStar_; }
  /// The request tag of the extra-time video.
  static constexpr const char* kRewardedRequestTag = "AddTime";
  /// Whether the extra-time offer can be shown in this build: it needs the ads service with
  /// an ad network.
  static bool RewardedVideosAvailable();

  void OnRetryClicked();
  void OnContinueClicked();
  void OnScoresClicked();
  void OnVideoClicked();
  /// A rewarded video for more time was watched to the end: the next try of the level gets
  /// `secondsOnVideoWatch` more seconds (the level adds them when it starts again).
  void OnVideoWatched();
  /// Plays the camera's "LevelEnd" (called after kLevelEndDelay).
  void PlayLevelEnd();

  /// Automatic play goes on to the level list.
  void UpdateAutoplay() override;
  /// Back goes on to the level map, as continue does.
  void Update() override;
  void OnMenuOpen() override;
  void OnMenuClosed() override;
  void Awake() override;

 private:
  void ShowResult();
  void ShowStar(LevelResult::Star star);
  void CountTotals();
  void Leave();
  LevelResult::Star shownStar_ = LevelResult::kNone;
};
