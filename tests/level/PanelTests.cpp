// The ability panel and the HUD: stock, looks, clicks, the hint, the nuke's lock.

#include "framework/data/GameEngineLocalization.h"
#include "framework/data/GameEngineStorage.h"
#include "level/AbilityButton.h"
#include "level/AbilityPanel.h"
#include "level/Game.h"
#include "level/Global.h"
#include "level/HintAbilityButton.h"
#include "level/Hud.h"
#include "level/Spawner.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/level/LevelFixture.h"

namespace {

using nlohmann::json;

// Level() must come first in a test that uses these helpers: it sets game_, and Button() and
// ClickOnScreen's callers reach the panel through it.
class PanelTest : public LevelTest {
 public:
  /// A level from the level template with these Game values (and a far goal, a waiting spawner).
  void Level(json game, json extra = json::array()) {
    // The defaults go in first and the test's values are written over them, so a test may replace
    // timeLeft as well as add keys.
    json gameComponent = {{"type", "Game"}, {"timeLeft", 100}};
    for (auto& [k, v] : game.items()) gameComponent[k] = v;
    // json::array states that a list is an array. The library reads a braced list as an object
    // when every entry is a pair that starts with a string.
    json objects = json::array(
        {json{{"template", "LevelBase"},
              {"name", "Level"},
              {"children", json::array({json{{"name", "Game"}, {"components", json::array({gameComponent})}}})}},
         Block("Floor", {0, -0.5f, 0}, {24, 1, 3}),
         json{{"template", "Goal"}, {"name", "Goal"}, {"position", {10, 0, 0}}},
         json{{"template", "Spawner"},
              {"name", "Spawner"},
              {"position", {-8, 2, 0}},
              {"components", {{{"type", "Spawner"}, {"crittersToSpawn", 3}, {"delayFirstSpawn", 0.1f}}}}}});
    // Extra objects join the same scene text as the level, so a ref in them can name an object of
    // the level by its path.
    for (auto& e : extra) objects.push_back(e);
    env.LoadSceneText("Level_Panel", json{{"objects", objects}}.dump());
    game_ = Widget::Find("Game")->GetComponent<Game>();
    Steps(1);
  }
  // The panel is asked by the enum's integer value, so the result depends on the numbering of
  // Ability.
  AbilityButton* Button(Ability a) { return game_->global->abilityPanel->ButtonFor(static_cast<int>(a)); }
  /// Clicks a button where it is on the screen, as the player would.
  void ClickOnScreen(AbilityButton* b) {
    // The centre is the rect's corner plus half its size. Press and release each get a frame of
    // their own, so the UI sees the pointer down before it goes up.
    Rect r = b->GetComponent<RectTransform>()->screenRect();
    float x = r.x + r.width / 2, y = r.y + r.height / 2;
    Input::InjectPointer(true, x, y);
    Steps(1);
    Input::InjectPointer(false, x, y);
    Steps(1);
  }
  // Tests compare this count before and after an action, so clicks heard earlier do not matter.
  int Clicks() {
    int n = 0;
    for (const auto& p : AudioSystem::Get()->Playbacks())
      if (p.clip == "Click") ++n;
    return n;
  }
  Game* game_ = nullptr;
};

}  // namespace

// Covers a positive, a zero and a negative stock. The later click on Blocker also shows that
// ClickOnScreen does reach a button, so the refusal by the empty Bridge is not just a missed
// click.
TEST_F(PanelTest, StockComesFromTheLevelAndAnEmptyButtonIsGreyAndDeaf) {
  Level({{"abilityBlocker", 3}, {"abilityBridge", 0}, {"abilityRush", -2}});
  EXPECT_EQ(Button(Ability::Blocker)->countLeft, 3);
  EXPECT_EQ(Button(Ability::Blocker)->labelCounter->text, "3");
  EXPECT_EQ(Button(Ability::Rush)->countLeft, 0);  // a negative stock shows as 0
  EXPECT_EQ(Button(Ability::Rush)->labelCounter->text, "0");
  AbilityButton* bridge = Button(Ability::Bridge);
  EXPECT_EQ(bridge->GetComponent<Image>()->color, AbilityButton::kColorEmpty);
  EXPECT_EQ(Button(Ability::Blocker)->GetComponent<Image>()->color, AbilityButton::kColorNormal);
  ClickOnScreen(bridge);
  EXPECT_FALSE(game_->global->abilityPanel->activeAbilityButton);
  ClickOnScreen(Button(Ability::Blocker));
  EXPECT_EQ(game_->global->abilityPanel->activeAbilityButton.Get(), Button(Ability::Blocker));
  EXPECT_EQ(Button(Ability::Blocker)->GetComponent<Image>()->color, AbilityButton::kColorActive);
}

// Speed is the counterpart to the hidden Nuke: its button stays on while the widget of its counter
// label is off.
TEST_F(PanelTest, DisabledNukeAndSpeedButtonsAreHidden) {
  Level({{"disableNuke", true}, {"disableSpeed", false}});
  EXPECT_FALSE(Button(Ability::Nuke)->widget()->activeSelf());
  EXPECT_TRUE(Button(Ability::Speed)->widget()->activeSelf());
  EXPECT_FALSE(Button(Ability::Speed)->labelCounter->widget()->activeSelf());  // no visible count
}

TEST_F(PanelTest, ClicksWhilePausedOrWithTheHiddenPanelDoNothing) {
  Level({{"abilityBlocker", 3}});
  game_->Pause();
  // Counted after Pause(), so that a sound played by pausing itself would not upset the comparison
  // at the end.
  int before = Clicks();
  // OnClicked() is called directly, so the button's own handler has to refuse the click, whether
  // or not the pointer could have reached it.
  Button(Ability::Blocker)->OnClicked();
  EXPECT_FALSE(game_->global->abilityPanel->activeAbilityButton);
  // This second call is there to end the pause, leaving the panel's alpha of 0 as the only reason
  // to refuse the next click.
  game_->Pause();
  game_->global->abilityPanel->SetAlpha(0);
  Button(Ability::Blocker)->OnClicked();
  EXPECT_FALSE(game_->global->abilityPanel->activeAbilityButton);
  // Two frames pass before counting, so a sound that started a little late would still be noticed.
  Steps(2);
  EXPECT_EQ(Clicks(), before);
}

TEST_F(PanelTest, AfterTheNukeEveryOtherButtonIsGreyButKeepsItsNumber) {
  Level({{"abilityBlocker", 2}, {"abilityBomb", 4}});
  ClickOnScreen(Button(Ability::Nuke));
  EXPECT_TRUE(game_->didNuke);
  EXPECT_TRUE(Button(Ability::Nuke)->isActive);
  // The count and the label part ways here: countLeft drops to 0, which makes the button grey and
  // deaf, while the text keeps the 2 and the 4 the level gave.
  for (Ability a : {Ability::Blocker, Ability::Bomb}) {
    EXPECT_EQ(Button(a)->countLeft, 0);
    EXPECT_EQ(Button(a)->GetComponent<Image>()->color, AbilityButton::kColorEmpty);
  }
  EXPECT_EQ(Button(Ability::Blocker)->labelCounter->text, "2");
  EXPECT_EQ(Button(Ability::Bomb)->labelCounter->text, "4");
  ClickOnScreen(Button(Ability::Bomb));
  EXPECT_FALSE(game_->global->abilityPanel->activeAbilityButton);
}

TEST_F(PanelTest, AHintBlocksTheOtherButtonsUntilItsButtonIsSelected) {
  // Doubled braces such as {{"ref", "Spawner"}} make an object with one key, which is how a scene
  // file points at another object.
  json hint = {{"name", "Hint"},
               {"components",
                {{{"type", "HintAbilityButton"},
                  {"button", {{"ref", "Level/HudCanvas/AbilityPanel/Blocker"}}},
                  {"spawnerToUnPause", {{"ref", "Spawner"}}}}}}};
  // The hint is wrapped in an array because Level() loops over extra; a bare object would be
  // pushed value by value. Bridge gets a stock of 1 so that only the hint can be what refuses its
  // click.
  Level({{"abilityBlocker", 1}, {"abilityBridge", 1}, {"hintAbilityBlocker", true}}, json::array({hint}));
  Spawner* spawner = Widget::Find("Spawner")->GetComponent<Spawner>();
  // Paused by hand, so that the false checked further down shows that selecting the hinted button
  // released the spawner.
  spawner->paused = true;
  Steps(1);
  EXPECT_TRUE(Button(Ability::Blocker)->imageHint->widget()->activeSelf());
  int before = Clicks();
  ClickOnScreen(Button(Ability::Bridge));
  EXPECT_FALSE(game_->global->abilityPanel->activeAbilityButton);
  EXPECT_EQ(Clicks(), before);  // no sound either
  ClickOnScreen(Button(Ability::Blocker));
  Steps(1);
  EXPECT_EQ(game_->global->abilityPanel->activeAbilityButton.Get(), Button(Ability::Blocker));
  EXPECT_FALSE(Button(Ability::Blocker)->imageHint->widget()->activeSelf());
  EXPECT_FALSE(game_->global->abilityPanel->activeHintAbilityButton);
  EXPECT_FALSE(spawner->paused);
  EXPECT_FALSE(Widget::Find("Hint"));  // the hint switched itself off
  // The same click that was refused above now works and moves the selection from Blocker to
  // Bridge.
  ClickOnScreen(Button(Ability::Bridge));
  EXPECT_EQ(game_->global->abilityPanel->activeAbilityButton.Get(), Button(Ability::Bridge));
}

// Jump is checked as the selected ability, Speed by its effect, a time scale of 2, and by its own
// isActive flag.
TEST_F(PanelTest, TheKeyboardShortcutsPressTheButtons) {
  Level({{"abilityJump", 1}});
  Input::InjectKey("5");
  Steps(2);
  EXPECT_EQ(game_->global->abilityPanel->activeAbilityButton.Get(), Button(Ability::Jump));
  Input::InjectKey("S");
  Steps(2);
  EXPECT_FLOAT_EQ(Time::timeScale(), 2);
  EXPECT_TRUE(Button(Ability::Speed)->isActive);
}

TEST_F(PanelTest, ThePauseButtonPausesAndTheHudShowsIt) {
  Level({});
  Hud* hud = game_->global->hud.Get();
  // ClickOnScreen takes an AbilityButton, so the press and release at the centre are repeated here
  // for the pause button.
  Rect r = hud->buttonPause->GetComponent<RectTransform>()->screenRect();
  Input::InjectPointer(true, r.x + r.width / 2, r.y + r.height / 2);
  Steps(1);
  Input::InjectPointer(false, r.x + r.width / 2, r.y + r.height / 2);
  Steps(2);
  EXPECT_TRUE(game_->isPaused);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0);
  engine().RunSeconds(0.5);  // the HUD animates on unscaled time while paused
  EXPECT_TRUE(hud->animator->GetCurrentAnimatorStateInfo(0).IsName("HudPause"));
  // Read only after the pause has already lasted half a second, then compared after another half,
  // so the value must hold during the pause and not just at its start.
  float timeLeft = game_->timeLeft;
  engine().RunSeconds(0.5);
  EXPECT_FLOAT_EQ(game_->timeLeft, timeLeft);  // the timer stands still
}

TEST_F(PanelTest, ThePauseTitleComesFromTheTranslationTable) {
  struct Case {
    const char* language;
    const char* title;
  };
  for (const Case& c : {Case{"English", "PAUSED"}, Case{"German", "PAUSIERT"}, Case{"French", "EN PAUSE"}}) {
    SCOPED_TRACE(c.language);
    // The language is stored before the localization chooses again and before the level loads, so
    // the title is built with it. Instance() may be null, hence the guard.
    GameEngineStorage::Instance()->plist.setString("ActiveLanguage", c.language);
    if (GameEngineLocalization* l = GameEngineLocalization::Instance()) l->SetActiveLanguageFromSystem();
    Level({});
    EXPECT_EQ(Widget::Find("Level/HudCanvas/Hud/PauseShade/Title")->GetComponent<Text>()->text, c.title);
  }
}

TEST(LevelSafeAreaTest, TheHudAndTheAbilityPanelKeepOutOfANotch) {
  // A 1280 x 720 screen with a notch reaching 150 pixels in from the left and 120 from the
  // right.
  struct Shown {
    Rect star, pause, panel;
  };
  // Each call builds its own engine, which is gone when the call returns, so the two screens never
  // exist together. The rects are returned by value and outlive it.
  auto shown = [](std::optional<SafeAreaInsets> notch) {
    EngineOptions o = StepFrames();
    o.screenWidth = 1280;
    o.screenHeight = 720;
    o.safeArea = notch;
    TestEngine env(o);
    env.LoadSceneText("Level_Test", json{{"objects",
                                          {{{"template", "LevelBase"},
                                            {"name", "Level"},
                                            {"children", {{{"name", "Game"}, {"components", {{{"type", "Game"}}}}}}}}}}}
                                        .dump());
    env.Step(3);
    auto rect = [](const char* path) { return Widget::Find(path)->GetComponent<RectTransform>()->screenRect(); };
    return Shown{rect("Level/HudCanvas/Hud/Star"), rect("Level/HudCanvas/Hud/Pause"),
                 rect("Level/HudCanvas/AbilityPanel")};
  };
  // Set CRITTERS_TEST_LOG to keep the console log of both runs.
  if (!std::getenv("CRITTERS_TEST_LOG")) Log::SetConsoleEnabled(false);
  const Shown plain = shown(std::nullopt);
  // The insets leave x from 150 to 1160 free on the 1280 pixel screen.
  const Shown notched = shown(SafeAreaInsets{150, 0, 120, 0});
  // Without a notch the star sits near the left edge and the pause button near the right.
  ASSERT_LT(plain.star.x, 150);
  // A precondition: the button must reach into the right strip, past 1280 - 120 = 1160, or the
  // notch would have nothing to push inwards.
  ASSERT_GT(plain.pause.xMax(), 1280 - 120);
  // With it both come inside, and the panel keeps its width.
  EXPECT_GT(notched.star.x, plain.star.x + 100);
  // The button must move by more than 80 of the 120 pixels, as the star must by more than 100 of
  // 150, which leaves room for small layout differences.
  EXPECT_LT(notched.pause.xMax(), plain.pause.xMax() - 80);
  EXPECT_NEAR(notched.panel.width, plain.panel.width, 0.5f);
}
