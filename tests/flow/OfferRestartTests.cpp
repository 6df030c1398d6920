// A level that can no longer be won says so and offers a restart: in the player's language,
// before the level ends, never in a level still winnable, and gone once the level ends.

#include "flow/Dialog.h"
#include "flow/OfferRestart.h"
#include "framework/data/GameEngineLocalization.h"
#include "framework/data/GameEngineStorage.h"
#include "platform/ui/Text.h"
#include "tests/flow/LevelMenusFixture.h"

namespace {

using nlohmann::json;

class OfferRestartTest : public LevelMenusTest {
 public:
  /// Three critters walk left off the floor into the void; the goal on the right needs
  /// `quota` of them.
  void DoomedLevel(int quota, float timeLeft = 60) {
    const json spawner = {{"template", "Spawner"},
                          {"name", "Spawner"},
                          {"position", {-8, 3, 0}},
                          {"components",
                           {{{"type", "Spawner"},
                             {"crittersToSpawn", 3},
                             {"delayFirstSpawn", 0.2},
                             {"delaySpawn", 0.6},
                             {"spawnDirection", "Left"}}}}};
    Level("Level_9", {{"timeLeft", timeLeft}}, json::array({spawner, GoalFor(quota)}));
  }
  OfferRestart* offer() const { return Widget::Find("OfferRestart")->GetComponent<OfferRestart>(); }
  /// Runs until the offer is up; false when it does not come within `seconds`.
  bool UntilOffered(double seconds) {
    for (int i = 0; i < seconds / 0.02; ++i) {
      if (offer()->dialog()) return true;
      engine().RunFrames(1);
    }
    return false;
  }
  static void UseLanguage(const std::string& language) {
    GameEngineStorage::Instance()->plist.setString("ActiveLanguage", language);
    GameEngineLocalization::Instance()->SetActiveLanguageFromSystem();
  }
};

}  // namespace

TEST_F(OfferRestartTest, TooFewCrittersLeftBringsTheOfferBeforeTheLevelEndsInThePlayersLanguage) {
  struct Case {
    const char* language;
    std::vector<std::string> texts;  ///< title, restart, play on
  };
  const std::vector<Case> cases = {
      {"English", {"TOO FEW CRITTERS LEFT", "TRY AGAIN", "PLAY ON"}},
      {"German", {"ZU WENIGE CRITTER ÜBRIG", "NOCHMAL", "WEITER"}},
      {"French", {"TROP PEU DE CRITTERS", "REJOUER", "CONTINUER"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    DoomedLevel(2);
    UseLanguage(c.language);
    ASSERT_TRUE(UntilOffered(12));
    // Two have fallen, one still walks: the level has not ended, but cannot be won.
    EXPECT_TRUE(game()->cannotBeWon);
    EXPECT_FALSE(game()->gameEnded);
    EXPECT_EQ(game()->critters.size(), 1u);
    EXPECT_EQ(game()->crittersToSpawn, 0);
    Dialog* d = offer()->dialog();
    EXPECT_EQ((std::vector<std::string>{d->labelTitle->text, d->labelButtonLeft->text, d->labelButtonRight->text}),
              c.texts);
    // The explanation is translated too.
    EXPECT_EQ(d->labelText->text == OfferRestart::kText, c.language == std::string("English")) << d->labelText->text;
  }
}

TEST_F(OfferRestartTest, ALevelThatCanStillBeWonOffersNothing) {
  // One of three is enough: the level runs to its end (all fall out) without the offer.
  DoomedLevel(1);
  for (int i = 0; i < 12 / 0.02 && !game()->gameEnded; ++i) {
    engine().RunFrames(1);
    ASSERT_EQ(offer()->dialog(), nullptr);
    ASSERT_FALSE(game()->cannotBeWon);
  }
  EXPECT_TRUE(game()->gameEnded);
}

TEST_F(OfferRestartTest, RestartPlaysTheLevelAgainAndPlayOnLetsItRunToItsSummary) {
  DoomedLevel(2);
  ASSERT_TRUE(UntilOffered(12));
  Ref<Game> before(game());
  offer()->dialog()->OnLeftButtonClicked();
  engine().RunFrames(3);
  EXPECT_FALSE(before);
  ASSERT_EQ(SceneName(), "Level_9");
  EXPECT_FALSE(game()->cannotBeWon);
  EXPECT_EQ(offer()->dialog(), nullptr);

  // Offered again in the new run; play on closes it and the level ends as before.
  ASSERT_TRUE(UntilOffered(12));
  offer()->dialog()->OnRightButtonClicked();
  EXPECT_EQ(offer()->dialog(), nullptr);
  EXPECT_TRUE(UntilSummaryOpened() || UntilSummaryOpened());
  EXPECT_TRUE(game()->gameEnded);
  EXPECT_FALSE(game()->IsWon());
}

TEST_F(OfferRestartTest, AnOfferStillUpGoesWhenTheLevelEnds) {
  // The last critter falls out while the offer is up: the summary takes over.
  DoomedLevel(2);
  ASSERT_TRUE(UntilOffered(12));
  Ref<Dialog> shown(offer()->dialog());
  ASSERT_TRUE(UntilSummaryOpened() || UntilSummaryOpened());
  EXPECT_EQ(offer()->dialog(), nullptr);
  // Closed and gone, not left open under the summary.
  engine().RunFrames(60);
  EXPECT_FALSE(shown) << "the offer is still there, " << MenuStateName(shown->menuState);
}
