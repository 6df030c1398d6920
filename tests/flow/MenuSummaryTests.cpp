// The summary after a level: the star it shows and what the level stored, the headline of a
// loss, and where retry, continue and automatic play lead.

#include "flow/MenuSummary.h"
#include "framework/monetization/GameEngineAds.h"
#include "platform/ads/AdNetwork.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progress/LevelResult.h"
#include "tests/flow/LevelMenusFixture.h"

namespace {

using nlohmann::json;

class MenuSummaryTest : public LevelMenusTest {
 public:
  // An empty reference counts as not shown, so a button the summary lacks can be asked about as
  // well.
  static bool Shown(const Ref<Widget>& w) { return w && w->activeSelf(); }
  static const std::string& TextOf(const Ref<Text>& t) { return t->text; }
};

}  // namespace

TEST_F(MenuSummaryTest, AWinShowsTheStarTheLevelStoredAndNeverAWorseOne) {
  // Gold at 20 s left, silver at 10, bronze at 5; a level that needs nobody is won in its first
  // frame with (nearly) all its time left.
  struct Case {
    // Names the case in the failure output through SCOPED_TRACE.
    const char* name;
    // Stored stars count 1 for gold, 2 for silver and 3 for bronze, with 0 for none, so among the
    // stored stars a lower number is better.
    int stored;
    float timeLeft;
    // Seconds put into the profile before the level loads, which the level adds to its own time.
    int timeBonus;
    LevelResult::Star shown;
    int storedAfter;
  };
  // With 12 s left the run is under gold's 20 but over silver's 10. Over a stored 3 it shows
  // silver and stores 2; over a stored 1 it shows nothing and the 1 stays. In the last case the
  // clock starts at 0 + 30 s, which would be enough for gold, yet the run counts for no star.
  const Case cases[] = {
      {"a first gold", 0, 25, 0, LevelResult::kGold, 1},
      {"silver again over a stored silver", 2, 12, 0, LevelResult::kSilver, 2},
      {"silver over a stored bronze", 3, 12, 0, LevelResult::kSilver, 2},
      {"silver with gold stored shows none", 1, 12, 0, LevelResult::kNone, 1},
      {"bronze over none", 0, 7, 0, LevelResult::kBronze, 3},
      {"too slow for any star", 0, 3, 0, LevelResult::kNone, 0},
      {"a video's extra time earns no star", 0, 0, 30, LevelResult::kNone, 0},
  };
  int level = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The increment comes first, so the cases play Level_21 to Level_27. A level of its own keeps
    // the stars stored by one case out of the next.
    const std::string name = "Level_" + std::to_string(++level);
    PlayerProfile* profile = PlayerProfile::Instance();
    ASSERT_NE(profile, nullptr);
    // A 0 leaves the level without any stored star, as on a first play.
    if (c.stored) profile->SetLevelStars(name, c.stored);
    // Written in each case, zeros included, because the profile is shared by the whole loop, and
    // before Level() because the level takes the bonus when it starts.
    profile->timeBonus = c.timeBonus;
    Level(name, {{"timeLeft", c.timeLeft}, {"timeGold", 20}, {"timeSilver", 10}, {"timeBronze", 5}},
          json::array({GoalFor(0)}));
    ASSERT_TRUE(UntilSummaryOpened());
    MenuSummary* s = summary();
    EXPECT_EQ(s->shownStar(), c.shown);
    // Without a star the image is switched off altogether.
    EXPECT_EQ(s->imageStar->widget()->activeSelf(), c.shown != LevelResult::kNone);
    if (c.shown == LevelResult::kGold) {
      EXPECT_EQ(s->imageStar->sprite, s->spriteStarGold);
    }
    if (c.shown == LevelResult::kSilver) {
      EXPECT_EQ(s->imageStar->sprite, s->spriteStarSilver);
    }
    EXPECT_EQ(profile->GetLevelStars(name), c.storedAfter);
    // With or without a star the level is completed, which opens the next one.
    EXPECT_TRUE(profile->IsLevelCompleted(name));
    EXPECT_EQ(TextOf(s->labelText), "WELL DONE!");
    EXPECT_TRUE(s->buttonContinue->widget()->activeSelf());
    EXPECT_FALSE(Shown(s->buttonScores));
    // Critters brought home against the number the goal needs; a quota of 0 gives 0 / 0.
    EXPECT_EQ(TextOf(s->labelCritters), "0 / 0");
    EXPECT_EQ(TextOf(s->labelLevel), "Level " + std::to_string(level));
    // The extra-time offer, but not after a gold run.
    EXPECT_EQ(Shown(s->buttonPlus), c.shown != LevelResult::kGold);
  }
}

TEST_F(MenuSummaryTest, ALossSaysWhyOffersTheMenuAndRecordsNothing) {
  struct Case {
    const char* name;
    json game;
    json objects;
    const char* headline;
  };
  // The first level holds back its critter until half a second has run out. The second has no
  // critter to wait for, so it ends with its time nearly untouched. The third has 0 on a disabled
  // timer, which must not be taken for time running out.
  const Case cases[] = {
      {"the time ran out", {{"timeLeft", 0.5}}, json::array({WaitingSpawner(), GoalFor(1)}), "TIME'S UP!"},
      {"nobody left with time to spare", {{"timeLeft", 60}}, json::array({GoalFor(1)}), "INCOMPLETE"},
      {"a level without a timer", {{"timeLeft", 0}, {"timeDisabled", true}}, json::array({GoalFor(1)}), "INCOMPLETE"},
  };
  int level = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "Level_" + std::to_string(++level);
    Level(name, c.game, c.objects);
    ASSERT_TRUE(UntilSummaryOpened());
    MenuSummary* s = summary();
    EXPECT_EQ(TextOf(s->labelText), c.headline);
    // After a loss the scores button serves as the way to the menu, hence its caption, and it
    // takes the place of continue.
    EXPECT_TRUE(Shown(s->buttonScores));
    EXPECT_EQ(TextOf(s->labelScores), "MENU");
    EXPECT_FALSE(s->buttonContinue->widget()->activeSelf());
    EXPECT_EQ(TextOf(s->labelCritters), "0 / 1");
    EXPECT_FALSE(s->imageStar->widget()->activeSelf());
    EXPECT_FALSE(PlayerProfile::Instance()->IsLevelCompleted(name));
    EXPECT_EQ(PlayerProfile::Instance()->GetLevelStars(name), 0);
  }
}

TEST_F(MenuSummaryTest, RetryPlaysTheLevelAgainAndContinueOrTheMenuButtonGoesToTheLevelList) {
  struct Case {
    const char* name;
    int quota;  // 0: won at once; 1: lost at once
    // A member pointer lets one loop body drive each way out of the summary.
    void (MenuSummary::*click)();
    bool toMenu;
  };
  const Case cases[] = {
      {"retry after a win", 0, &MenuSummary::OnRetryClicked, false},
      {"continue after a win", 0, &MenuSummary::OnContinueClicked, true},
      {"the menu button after a loss", 1, &MenuSummary::OnScoresClicked, true},
      {"automatic play goes on", 0, &MenuSummary::UpdateAutoplay, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerProfile* profile = PlayerProfile::Instance();
    // The profile outlives the scenes, so what one case wrote is cleared here; otherwise the retry
    // case could not show that it leaves lastPlayedLevel unset.
    profile->lastPlayedLevel.reset();
    profile->returnToMenuAfterGame.reset();
    profile->returnedFromGame = false;
    profile->timeBonus = 0;
    Level("Level_7", {{"timeLeft", 60}}, json::array({GoalFor(c.quota)}));
    ASSERT_TRUE(UntilSummaryOpened());
    // Tells the old level from a new one of the same name: it goes empty only once the first Game
    // is destroyed.
    Ref<Game> before(game());
    (summary()->*c.click)();
    if (c.toMenu) {
      // What the menu scene reads to open on the level list near this level.
      EXPECT_EQ(profile->lastPlayedLevel, "Level_7");
      EXPECT_EQ(profile->returnToMenuAfterGame, MenuSummary::kMenuLevel);
      EXPECT_TRUE(profile->returnedFromGame);
    }
    // The summary closes by its animation first; the next scene loads once it has closed.
    engine().RunFrames(2);
    // Two frames after the click no menu is current any more, but the old level is still there
    // behind the closing animation.
    EXPECT_TRUE(before);
    EXPECT_EQ(manager().CurrentMenu, nullptr);
    // Long enough for the closing animation and the load that follows it.
    engine().RunSeconds(1.5);
    EXPECT_FALSE(before);
    if (c.toMenu) {
      EXPECT_EQ(SceneName(), "Menu");
    } else {
      EXPECT_EQ(SceneName(), "Level_7");
      EXPECT_NE(Widget::Find("Game"), nullptr);
      EXPECT_FALSE(profile->lastPlayedLevel);
    }
  }
}

TEST_F(MenuSummaryTest, AWatchedVideoAddsItsSecondsToTheNextTryAndTheCaptionCountsOn) {
  Level("Level_8", {{"timeLeft", 60}}, json::array({GoalFor(1)}));
  ASSERT_TRUE(UntilSummaryOpened());
  MenuSummary* s = summary();
  // The expected captions and bonus below rest on this default of 30 seconds.
  ASSERT_EQ(s->secondsOnVideoWatch, MenuSummary::kDefaultSecondsReward);
  EXPECT_EQ(TextOf(s->labelWatchVideo), "+30sec");
  s->OnVideoWatched();
  s->OnVideoWatched();
  // Two videos of 30 s add up to 60. The caption shows what the next try would gain after one more
  // video, so it reads 60 + 30 = 90.
  EXPECT_EQ(PlayerProfile::Instance()->timeBonus, 60);
  EXPECT_EQ(TextOf(s->labelWatchVideo), "+90sec");
  // Retry: the level starts with its time and the bonus, and runs for no star.
  s->OnRetryClicked();
  engine().RunSeconds(1.5);
  ASSERT_EQ(SceneName(), "Level_8");
  // The level's 60 s plus the 60 s bonus.
  EXPECT_NEAR(game()->timeLeft, 120, 0.5);
}

TEST_F(MenuSummaryTest, ARewardedVideoWatchedToTheEndAddsTheConfiguredSeconds) {
  AdNetwork& network = AdNetwork::Get();
  // The ad settings and the configuration file have to be in place before the level loads, since
  // the summary that opens there already works with them.
  network.settings.readySeconds = 0;
  network.settings.videoSeconds = 2;
  env.WriteContent("config/AppConfig.plist",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Game</key><dict>"
                   "<key>SecondsReward</key><integer>45</integer></dict></dict></plist>");
  Level("Level_8", {{"timeLeft", 60}}, json::array({GoalFor(1)}));
  ASSERT_TRUE(UntilSummaryOpened());
  MenuSummary* s = summary();
  ASSERT_EQ(s->secondsOnVideoWatch, 45);
  EXPECT_TRUE(Shown(s->buttonPlus));
  // Skipped: no time.
  s->OnVideoClicked();
  ASSERT_EQ(network.showingKind(), AdPlacementKind::Rewarded);
  engine().RunFrames(5);
  // Ended before its two seconds are over, so no reward is given and the caption keeps offering
  // the first 45 seconds.
  network.Skip();
  engine().RunFrames(3);
  EXPECT_EQ(PlayerProfile::Instance()->timeBonus, 0);
  EXPECT_EQ(TextOf(s->labelWatchVideo), "+45sec");
  // Watched to the end: the configured seconds, and the caption counts on.
  s->OnVideoClicked();
  ASSERT_FALSE(network.showing().empty());
  EXPECT_EQ(GameEngineAds::Instance()->requestedTagRewarded, "AddTime");
  // Runs past the two-second video so that it ends by itself, which is what earns the reward.
  engine().RunSeconds(2.5);
  EXPECT_TRUE(network.showing().empty());
  EXPECT_EQ(PlayerProfile::Instance()->timeBonus, 45);
  // 45 s earned plus 45 s for one more video.
  EXPECT_EQ(TextOf(s->labelWatchVideo), "+90sec");
}

TEST_F(MenuSummaryTest, WithoutAVideoTheSummarySaysSoAndNothingChanges) {
  // The network has no ad to give, so the click ends in a message instead of a video.
  AdNetwork::Get().settings.noFill = true;
  Level("Level_8", {{"timeLeft", 60}}, json::array({GoalFor(1)}));
  ASSERT_TRUE(UntilSummaryOpened());
  MenuSummary* s = summary();
  s->OnVideoClicked();
  // Checked before any frame runs: the message is up as soon as the button is clicked.
  EXPECT_TRUE(s->IsSpinnerActive());
  EXPECT_EQ(PlayerProfile::Instance()->timeBonus, 0);
  engine().RunSeconds(2.5);
  EXPECT_FALSE(s->IsSpinnerActive());  // the message goes after 2 seconds
}

TEST_F(MenuSummaryTest, TheSummaryOpensWithItsWayOnInFocusAndBackGoesOnToTheLevelList) {
  struct Case {
    const char* name;
    int quota;  // 0: won at once; 1: lost at once
    const char* focused;
  };
  // The button that has focus depends on the outcome, because continue is hidden after a loss.
  const Case cases[] = {
      {"after a win: continue", 0, "Continue"},
      {"after a loss: the menu button", 1, "Scores"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Level("Level_7", {{"timeLeft", 60}}, json::array({GoalFor(c.quota)}));
    ASSERT_TRUE(UntilSummaryOpened());
    Widget* focused = EventSystem::current()->currentSelectedGameObject();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->name, c.focused);
    // B takes the same way as the focused button in both cases: the level list is noted in the
    // profile first, and the menu scene loads after the summary has closed.
    Input::InjectKey("button b");
    engine().RunFrames(3);
    EXPECT_EQ(PlayerProfile::Instance()->returnToMenuAfterGame, MenuSummary::kMenuLevel);
    engine().RunSeconds(1.5);
    EXPECT_EQ(SceneName(), "Menu");
  }
}
