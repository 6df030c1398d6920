/*
 * Plays the level map and its loading menu in a real menu scene and checks what the player sees
 * and where a click leads. A test loads the scene with LoadMap, which also wipes the stored
 * progress, then sets the progress it needs, and only then opens the map, because opening is what
 * brings buttons, lines, bar and scroll position up to date. From there it clicks buttons or calls
 * their handlers, steps frames and compares the menu in front, the profile or the active scene.
 * Only the table of button looks needs no scene.
 */
#include "flow/Dialog.h"
#include "framework/data/GameEngineAppConfig.h"
#include "framework/data/GameEngineLocalization.h"
#include "framework/services/GameEngineDevice.h"
#include "platform/ads/AdNetwork.h"
#include "platform/core/SceneManager.h"
#include "tests/flow/LevelSelectionFixture.h"

#include <cmath>

namespace {

const Color kDefault{0.9f, 0.8f, 0.5f, 1};
const Color kCurrent{0.5f, 0.9f, 0.4f, 1};

}  // namespace

// The stored star runs from best to worst: 1 is gold, 2 silver, 3 bronze, and other values show
// none. The current colour marks an open level whose next level is still locked; a locked level
// keeps the default colour with its alpha lowered to 0.3.
TEST(ButtonLevelAppearance, ColourAndStarForEachStateOfALevel) {
  struct Case {
    const char* what;
    bool unlocked;
    int stored;
    bool nextUnlocked;
    Color color;
    int star;
  };
  const Case cases[] = {
      {"locked: dimmed default colour, no star", false, 0, false, {0.9f, 0.8f, 0.5f, 0.3f}, 0},
      {"locked with a stored star shows none", false, 2, false, {0.9f, 0.8f, 0.5f, 0.3f}, 0},
      {"open, next locked: the furthest open level", true, 0, false, kCurrent, 0},
      {"open, next open, silver", true, 2, true, kDefault, 2},
      {"the last level, gold, not yet completed", true, 1, false, kCurrent, 1},
      {"bronze", true, 3, true, kDefault, 3},
      {"a stored value of 7 shows no star", true, 7, true, kDefault, 0},
  };
  for (const auto& c : cases) {
    const ButtonLevel::Look look = ButtonLevel::Appearance(c.unlocked, c.stored, c.nextUnlocked, kDefault, kCurrent);
    EXPECT_EQ(look.color, c.color) << c.what;
    EXPECT_EQ(look.star, c.star) << c.what;
  }
}

TEST_F(LevelSelectionTest, AFreshInstallShowsLevelOneAsTheCurrentLevelAndDimsTheRest) {
  LoadMap(5);
  OpenMap();
  const ButtonLevel* first = Button(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ButtonColor(1), first->colorCurrent);
  // Lines are numbered by the level they lead to, so they start at 2 like the locked buttons, and
  // each is dimmed together with its level.
  for (int n = 2; n <= 5; ++n) {
    EXPECT_FLOAT_EQ(ButtonColor(n).a, 0.3f) << n;
    EXPECT_FLOAT_EQ(Line(n)->color.a, 0.3f) << n;
  }
  for (int n = 1; n <= 5; ++n) EXPECT_FALSE(StarShown(n)) << n;
  EXPECT_EQ(Button(7)->levelIndex, 7);  // the caption and level come from the object name
  EXPECT_EQ(MapObject("Map/Viewport/Content/ButtonLevel1/Label")->GetComponent<Text>()->text, "LEVEL\n1");
}

TEST_F(LevelSelectionTest, ACompletedLevelShowsItsStarAndOpensTheLineToTheNext) {
  LoadMap(5);
  Complete(1);
  // The star is stored apart from completion: Complete(1) opens level 2, and this call alone
  // decides which sprite level 1 shows.
  profile->SetLevelStars("Level_1", 2);
  OpenMap();
  const ButtonLevel* first = Button(1);
  EXPECT_EQ(ButtonColor(1), first->colorDefault);
  ASSERT_TRUE(StarShown(1));
  EXPECT_EQ(MapObject("Map/Viewport/Content/ButtonLevel1/Star")->GetComponent<Image>()->sprite,
            first->spriteStarSilver);
  EXPECT_EQ(ButtonColor(2), Button(2)->colorCurrent);
  EXPECT_FLOAT_EQ(Line(2)->color.a, 1.0f);
  EXPECT_FLOAT_EQ(Line(3)->color.a, 0.3f);
  EXPECT_FLOAT_EQ(ButtonColor(3).a, 0.3f);
}

TEST_F(LevelSelectionTest, ButtonsOfLevelsOutsideTheBuildListAreHiddenAndTheMapEndsAfterTheLast) {
  LoadMap(3);
  // Measured before the map opens, since opening is what shortens the content to the levels in the
  // build.
  const float fullLength = RectTransform::Of(MapObject("Map/Viewport/Content"))->rect().width;
  OpenMap();
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(ButtonObject(n)->activeSelf()) << n;
  for (int n = 4; n <= 20; ++n) EXPECT_FALSE(ButtonObject(n)->activeSelf()) << n;
  EXPECT_FALSE(menu->ScrollTo("ButtonLevel4"));
  EXPECT_TRUE(menu->ScrollTo("ButtonLevel3"));
  // The content now ends one margin after the third button.
  const RectTransform* last = RectTransform::Of(ButtonObject(3));
  const float length = RectTransform::Of(MapObject("Map/Viewport/Content"))->rect().width;
  EXPECT_LT(length, fullLength);
  // The margin is taken from the left end: the first button's centre less half a width. The last
  // button's width serves for both, so this expects buttons of equal width.
  EXPECT_NEAR(length,
              last->anchoredPosition.x + last->rect().width * 0.5f +
                  (RectTransform::Of(ButtonObject(1))->anchoredPosition.x - last->rect().width * 0.5f),
              0.01f);
}

TEST_F(LevelSelectionTest, TheBarGrowsToTheWholePercentOfTheStarsEarned) {
  LoadMap(3);
  Complete(2);
  // A gold and a bronze in three levels: 3 + 1 of 9 stars, 44.4, shown as 44.
  profile->SetLevelStars("Level_1", 1);
  profile->SetLevelStars("Level_2", 3);
  const float full = menu->maxProgressWidth;
  ASSERT_GT(full, 0);
  manager->ShowMenu(menu, true, 0);
  env.Step();
  const RectTransform* bar = RectTransform::Of(MapObject("Progress/Bar"));
  // After a single frame the bar must still be short of its goal; at 50 percent a second it needs
  // about 0.9 seconds to reach 44, well within the two seconds stepped next.
  EXPECT_LT(bar->rect().width, full * 0.44f);  // it grows from nothing
  env.Step(120);                               // two seconds: 50 % per second
  EXPECT_FLOAT_EQ(menu->progress, 44);
  EXPECT_EQ(MapObject("Progress/Text")->GetComponent<Text>()->text, "44%");
  EXPECT_NEAR(bar->rect().width, full * 0.44f, 0.01f);
}

TEST_F(LevelSelectionTest, OpeningScrollsToTheLevelAfterTheNextOrTheFurthestOpenLevel) {
  struct Case {
    const char* what;
    std::optional<std::string> lastPlayed;
    int completed;
    int shown;
    bool centred;
  };
  const Case cases[] = {
      {"back from level 10 of 12: the last button", "Level_10", 10, 12, false},
      {"nothing played: the furthest open level in the middle", std::nullopt, 5, 6, true},
      {"near the beginning the map stops at its end", std::nullopt, 1, 2, false},
      {"a last level that no longer exists: the furthest open level", "Level_30", 1, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case loads the scene afresh, which also clears the progress of the case before. The
    // progress and lastPlayedLevel must be set between loading and opening, as opening chooses the
    // scroll goal from them.
    LoadMap(12, true);
    Complete(c.completed);
    profile->lastPlayedLevel = c.lastPlayed;
    // Horizontal distance in screen units between the centres of the button and of the visible
    // area, whichever side the button is on.
    const auto offCentre = [&] {
      const Rect view = RectTransform::Of(MapObject("Map/Viewport"))->screenRect();
      const Rect b = RectTransform::Of(ButtonObject(c.shown))->screenRect();
      return std::fabs(b.x + b.width * 0.5f - (view.x + view.width * 0.5f));
    };
    OpenMap(1);
    // The map starts from its middle.
    if (c.centred) {
      // The starting position must be clearly wrong, or the check after the scroll would pass even
      // if the map never moved.
      ASSERT_GT(offCentre(), 50);
    } else {
      ASSERT_FALSE(InView(c.shown));
    }
    env.Step(180);
    EXPECT_TRUE(InView(c.shown));
    if (c.centred) {
      EXPECT_LT(offCentre(), 2);
    }
  }
}

TEST_F(LevelSelectionTest, AnOpenLevelStartsLoadingAndALockedOneDoesNothingEarlyInTheGame) {
  LoadMap(5);
  Complete(1);
  // A leftover bonus, set so that the check below proves that starting a level from the map clears
  // it.
  profile->timeBonus = 30;
  OpenMap();
  // With only one level completed, a locked button brings up no unlock dialog; the tests below
  // complete two levels and click level 5 to get one.
  Button(3)->OnClicked();  // locked while level 3 is not open: nothing
  env.Step(2);
  EXPECT_EQ(manager->CurrentMenu.Get(), menu);
  Button(2)->OnClicked();
  EXPECT_EQ(profile->timeBonus, 0);
  EXPECT_EQ(manager->CurrentMenu.Get(), loading);
  EXPECT_EQ(loading->levelName, "Level_2");
  EXPECT_EQ(loading->levelIndex, 2);
  EXPECT_EQ(loading->levelReadableName, "Level 2");
}

TEST_F(LevelSelectionTest, ALockedLevelOffersAnUnlockForTheVideosStillToWatch) {
  struct Case {
    int watched;
    const char* caption;
  };
  // Three videos are needed, so two watched leave one. Five watched would leave less than none,
  // yet the caption still asks for one; the singular and plural forms are covered as well.
  for (const Case& c : {Case{2, "Watch 1 Video"}, Case{0, "Watch 3 Videos"}, Case{5, "Watch 1 Video"}}) {
    SCOPED_TRACE(c.caption);
    LoadMap(6);
    Complete(2);  // levels 2 and 3 are open
    for (int i = 0; i < c.watched; ++i) profile->IncVideoWatchCountForLevel("Level_5");
    OpenMap();
    Button(5)->OnClicked();
    // The cast gives null when the menu in front is not a dialog, so the assertion after it also
    // catches a click that opened nothing.
    auto* dialog = dynamic_cast<Dialog*>(manager->CurrentMenu.Get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->labelButtonRight->text, c.caption);
    EXPECT_EQ(dialog->labelHeader->text, "UNLOCK LEVEL NOW?");
    EXPECT_EQ(dialog->labelTitle->text, "This level will unlock once the previous level is completed.");
  }
}

TEST_F(LevelSelectionTest, OnTheAmazonStoreTheOfferUnlocksTheLevelAtOnce) {
  LoadMap(6);
  Complete(2);
  OpenMap();
  // The platform matters only while the click builds the dialog. It is put back before the first
  // assertion, so a failure cannot leave it changed.
  GameEngineDevice::Instance()->platform = Platform::Amazon;
  Button(5)->OnClicked();
  GameEngineDevice::Instance()->platform = Platform::Linux;
  auto* dialog = dynamic_cast<Dialog*>(manager->CurrentMenu.Get());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->labelHeader->text, "SPECIAL UNDERGROUND FEATURE");
  EXPECT_EQ(dialog->labelButtonLeft->text, "Cancel");
  EXPECT_EQ(dialog->labelButtonRight->text, "Unlock");
  env.Step(2);
  dialog->OnRightButtonClicked();
  env.Step(2);
  EXPECT_TRUE(profile->IsLevelUnlocked("Level_5"));
  // Unlocking level 5 out of turn must not count as progress: the level before it stays
  // uncompleted.
  EXPECT_FALSE(profile->IsLevelCompleted("Level_4"));
  EXPECT_FLOAT_EQ(ButtonColor(5).a, 1.0f);
  EXPECT_EQ(manager->CurrentMenu.Get(), menu);  // the dialog has given the front back
}

TEST_F(LevelSelectionTest, NoUnlockOfferWhenTheConfigurationForbidsIt) {
  LoadMap(6);
  Complete(2);
  OpenMap();  // (the configuration has arrived by then)
  auto config = std::make_shared<GameEnginePropertyList>();
  ASSERT_TRUE(config->LoadFromString(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Game</key><dict><key>AllowLevelUnlock</key><false/></dict></dict></plist>)"));
  // Replaced only after the map has opened, or the arriving configuration would overwrite it. The
  // progress and the click are those that bring up the offer elsewhere, so the setting alone makes
  // the difference.
  GameEngineAppConfig::Instance()->appConfig = config;
  Button(5)->OnClicked();
  env.Step(2);
  EXPECT_EQ(manager->CurrentMenu.Get(), menu);
}

TEST_F(LevelSelectionTest, EnoughWatchedVideosUnlockTheLevel) {
  LoadMap(6);
  Complete(2);
  OpenMap();
  ButtonLevel* button = Button(5);
  // Calls the handler directly, without an ad: the first two calls only count, and the third
  // reaches the required number and opens the level.
  button->OnVideoWatched();
  button->OnVideoWatched();
  EXPECT_FALSE(profile->IsLevelUnlocked("Level_5"));
  button->OnVideoWatched();
  EXPECT_TRUE(profile->IsLevelUnlocked("Level_5"));
  EXPECT_FALSE(profile->IsLevelCompleted("Level_4"));
  EXPECT_FLOAT_EQ(ButtonColor(5).a, 1.0f);
}

TEST_F(LevelSelectionTest, AutoplayTakesTheFurthestOpenLevelOnceTheMapHasOpened) {
  LoadMap(5);
  Complete(2);
  // The call is ignored while the map is not in front, so autoplay cannot start a level from a
  // menu that has not been shown.
  menu->UpdateAutoplay();  // not shown yet: nothing
  EXPECT_NE(manager->CurrentMenu.Get(), loading);
  OpenMap();
  menu->UpdateAutoplay();
  EXPECT_EQ(manager->CurrentMenu.Get(), loading);
  EXPECT_EQ(loading->levelName, "Level_3");
  loading->UpdateAutoplay();  // loading waits for the level
  EXPECT_EQ(manager->CurrentMenu.Get(), loading);

  // A build with more levels than the map has buttons still goes on.
  LoadMap(25);
  // Level 23 has no button on the map, so autoplay has to go by the stored progress and the build
  // list rather than by a button.
  Complete(22);
  OpenMap();
  menu->UpdateAutoplay();
  EXPECT_EQ(manager->CurrentMenu.Get(), loading);
  EXPECT_EQ(loading->levelName, "Level_23");
}

TEST_F(LevelSelectionTest, TheLoadingMenuKeepsTheScenesHintForTheFirstLevelsAndDrawsOneLater) {
  LoadMap(5);
  const std::string sceneHint = MapObjectOf(loading, "Hint")->GetComponent<Text>()->text;
  ASSERT_FALSE(loading->hints.empty());
  Complete(4);
  for (int level = 1; level <= 5; ++level) {
    SCOPED_TRACE(level);
    Text* hint = MapObjectOf(loading, "Hint")->GetComponent<Text>();
    // Put back on each pass, so that a hint drawn for one level cannot be mistaken for the scene's
    // own on the next.
    hint->text = sceneHint;
    loading->levelName = "Level_40";  // no such scene: the loading menu gives up at once
    loading->levelIndex = level;
    loading->OnMenuOpening();
    EXPECT_EQ(MapObjectOf(loading, "LevelName")->GetComponent<Text>()->text, "Level " + std::to_string(level));
    // Levels 1 to 3 keep the scene's text. From level 4 on the hint may be any in the list, so
    // only its membership can be checked.
    if (level <= 3)
      EXPECT_EQ(hint->text, sceneHint);
    else
      EXPECT_NE(std::find(loading->hints.begin(), loading->hints.end(), hint->text), loading->hints.end());
  }
  // A menu without hints keeps the scene's hint for every level.
  loading->hints.clear();
  Text* hint = MapObjectOf(loading, "Hint")->GetComponent<Text>();
  hint->text = sceneHint;
  // Level 5 would draw a hint if there were any, so the kept text is due to the empty list and not
  // to a low level number.
  loading->levelIndex = 5;
  loading->OnMenuOpening();
  EXPECT_EQ(hint->text, sceneHint);
}

TEST_F(LevelSelectionTest, TheLoadingMenuHandsOverToTheLevelSceneOnceItHasClosed) {
  LoadMap(5, true);
  // The marker object proves that this scene's content was loaded, beyond the active scene merely
  // bearing the right name.
  env.WriteContent("scenes/Level_2.json", R"({"objects": [{"name": "LevelTwoMarker"}]})");
  Complete(1);
  OpenMap(40);  // opened
  ASSERT_EQ(menu->menuState, MenuState::Opened);
  Button(2)->OnClicked();
  ASSERT_EQ(manager->CurrentMenu.Get(), loading);
  env.Step(3);  // loading
  EXPECT_EQ(SceneManager::Get().activeScene()->name(), "Menu");
  // Stops as soon as the scene changes; the limit of 120 frames turns a handover that never comes
  // into a failure instead of an endless loop.
  for (int frame = 0; frame < 120 && SceneManager::Get().activeScene()->name() != "Level_2"; ++frame) env.Step();
  EXPECT_EQ(SceneManager::Get().activeScene()->name(), "Level_2");
  EXPECT_NE(Widget::Find("LevelTwoMarker"), nullptr);
}

TEST_F(LevelSelectionTest, ALevelThatCannotBeLoadedLeadsBackToTheMap) {
  LoadMap(5);
  Complete(1);
  OpenMap();
  // Called directly because no button leads to a level outside the build. The loading menu comes
  // to the front first and gives way to the map when the load fails.
  menu->LoadLevel("Level_40", "Level 40", 40);  // not in the content
  ASSERT_EQ(manager->CurrentMenu.Get(), loading);
  env.Step(10);
  EXPECT_EQ(SceneManager::Get().activeScene()->name(), "Menu");
  EXPECT_EQ(manager->CurrentMenu.Get(), menu);
}

TEST_F(LevelSelectionTest, TheMapAndTheLoadingMenuSpeakThePlayersLanguage) {
  // Set before the scene loads, so that the menus' texts are already looked up in French when they
  // first appear.
  GameEngineLocalization::Instance()->activeLanguage = "French";
  LoadMap(5);
  OpenMap();
  EXPECT_EQ(MapObject("Map/Viewport/Content/ButtonLevel2/Label")->GetComponent<Text>()->text, "NIVEAU\n2");
  EXPECT_EQ(MapObject("Title")->GetComponent<Text>()->text, "NIVEAUX");
  EXPECT_EQ(MapObject("ButtonBack/Label")->GetComponent<Text>()->text, "RETOUR");
  Button(1)->OnClicked();
  EXPECT_EQ(MapObjectOf(loading, "LevelName")->GetComponent<Text>()->text, "Niveau 1");
  EXPECT_EQ(MapObjectOf(loading, "Loading")->GetComponent<Text>()->text, "CHARGEMENT");
  GameEngineLocalization::Instance()->activeLanguage = "English";
}

TEST_F(LevelSelectionTest, TheUnlockDialogsVideoCountsOnlyWhenWatchedToTheEnd) {
  AdNetwork::Get().settings.readySeconds = 0;
  AdNetwork::Get().settings.videoSeconds = 1;
  LoadMap(6);
  Complete(2);
  OpenMap();
  ButtonLevel* button = Button(5);
  const int required = button->requiredVideos;
  // With a single required video the loop below would not show that views add up.
  ASSERT_GT(required, 1);
  // Skipped: nothing counts.
  button->OnWatchVideo();
  ASSERT_EQ(AdNetwork::Get().showingKind(), AdPlacementKind::Rewarded);
  env.Step(2);
  // Two frames into a video of one second, so it ends well before its time and must leave the
  // count at 0.
  AdNetwork::Get().Skip();
  env.Step(2);
  EXPECT_EQ(profile->VideoWatchCountForLevel("Level_5"), 0);
  // Watched to the end, one after the other, until the level is open.
  for (int i = 0; i < required; ++i) {
    env.Step(3);
    button->OnWatchVideo();
    ASSERT_FALSE(AdNetwork::Get().showing().empty()) << i;
    // Waits for the ad to close by itself; 200 frames are over three seconds, ample for a video of
    // one second, and they keep a stuck ad from hanging the test.
    for (int f = 0; f < 200 && !AdNetwork::Get().showing().empty(); ++f) env.Step();
    env.Step(2);
  }
  EXPECT_TRUE(profile->IsLevelUnlocked("Level_5"));
  EXPECT_FALSE(profile->IsLevelCompleted("Level_4"));
}
