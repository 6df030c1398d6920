// The menu scene as a player meets it: the services come up with it, the main menu opens and
// plays the music, the audio switch and the quality step show their state in the main menu
// and the options, quit asks first, Escape asks and answers, and every caption is in the
// player's language.

#include "flow/Dialog.h"
#include "flow/MenuCaptions.h"
#include "flow/MenuHeader.h"
#include "flow/MenuMain.h"
#include "flow/MenuOptions.h"
#include "framework/core/GameEngine.h"
#include "framework/core/GameEngineAutoplay.h"
#include "framework/core/GameEngineMenuManager.h"
#include "framework/data/GameEngineAppConfig.h"
#include "framework/data/GameEngineLocalization.h"
#include "framework/data/GameEngineStorage.h"
#include "framework/monetization/GameEngineAds.h"
#include "framework/monetization/GameEngineAnalytics.h"
#include "framework/monetization/GameEngineGameCenter.h"
#include "framework/services/GameEngineAudio.h"
#include "framework/services/GameEngineDevice.h"
#include "framework/services/GameEngineQuality.h"
#include "platform/ads/AdNetwork.h"
#include "platform/core/Engine.h"
#include "platform/core/Version.h"
#include "platform/core/Widget.h"
#include "platform/files/Files.h"
#include "platform/files/Paths.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "progress/GameProfile.h"
#include "progress/PlayerProfile.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

class MenuSceneTest : public EngineTest {
 protected:
  /// Loads the shipped menu scene and steps until its first menu has opened.
  void LoadMenu() {
    env.LoadScene("Menu");
    manager = GameEngineMenuManager::Find();
    ASSERT_NE(manager, nullptr);
    main = dynamic_cast<MenuMain*>(manager->menuMain.Get());
    options = dynamic_cast<MenuOptions*>(manager->menuOptions.Get());
    ASSERT_NE(main, nullptr);
    ASSERT_NE(options, nullptr);
    env.Step(1);  // the manager shows its first menu when it first runs
    StepUntilOpened(manager->CurrentMenu.Get());
    if (answerConsent) AnswerConsentIfAsked();
  }
  /// A first start asks about personalised ads over the main menu; answered no here.
  void AnswerConsentIfAsked() {
    auto* consent = dynamic_cast<Dialog*>(manager->CurrentMenu.Get());
    if (!consent) return;
    StepUntilOpened(consent);
    consent->OnRightButtonClicked();
    StepUntilOpened(main);
  }
  bool answerConsent = true;
  /// Steps (at most five seconds) until `menu` is in front and fully open.
  void StepUntilOpened(GameEngineMenu* menu) {
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < 300 && !(manager->IsTopLevelAndOpen(menu) && menu->menuState == MenuState::Opened); ++i)
      env.Step(1);
    ASSERT_EQ(menu->menuState, MenuState::Opened) << menu->widget()->name;
  }
  /// Clicks the control where it is on the screen, as a player would.
  void Click(Widget* w) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->activeInHierarchy()) << w->Path();
    Rect r = w->GetComponent<RectTransform>()->screenRect();
    const float x = r.x + r.width / 2, y = r.y + r.height / 2;
    Input::InjectPointer(true, x, y);
    env.Step(1);
    Input::InjectPointer(false, x, y);
    env.Step(2);  // the click, and the click sound a frame later
  }
  Widget* MainButton(const std::string& name) const {
    return main->widget()->transform().Find("Buttons/" + name)->widget();
  }
  Widget* OptionsButton(const std::string& name) const { return options->widget()->transform().Find(name)->widget(); }
  static std::string LabelOf(Widget* button) {
    return button->transform().Find("Label")->widget()->GetComponent<Text>()->text;
  }
  static void UseLanguage(const std::string& language) {
    GameEngineStorage::Instance()->plist.setString("ActiveLanguage", language);
    GameEngineLocalization::Instance()->SetActiveLanguageFromSystem();
  }

  GameEngineMenuManager* manager = nullptr;
  MenuMain* main = nullptr;
  MenuOptions* options = nullptr;
};

TEST_F(MenuSceneTest, TheMenuSceneBringsUpTheServicesOpensTheMainMenuAndPlaysTheMusic) {
  EXPECT_FALSE(GameEngine::Instantiated());
  LoadMenu();
  // The core came up first of all: its start event is the first event of the run.
  EXPECT_TRUE(GameEngine::Instantiated());
  for (bool up : {GameProfile::Instantiated(), GameEngineAnalytics::Instantiated(), GameEngineAppConfig::Instantiated(),
                  GameEngineStorage::Instantiated(), GameEngineQuality::Instantiated(), GameEngineAudio::Instantiated(),
                  GameEngineGameCenter::Instantiated()})
    EXPECT_TRUE(up);
  std::string events;
  ASSERT_TRUE(Files::ReadText(Paths::PersistentData() / "analytics.jsonl", events));
  auto first = nlohmann::json::parse(events.substr(0, events.find('\n')));
  EXPECT_EQ(first["eventId"], "App:Start:Version:" + std::string(Version::Game()));
  // The main menu is in front, the player is there, the music plays.
  EXPECT_EQ(manager->CurrentMenu.Get(), main);
  EXPECT_EQ(GameEngine::Instance()->location(), MenuMain::kLocation);
  EXPECT_TRUE(GameEngineAudio::Instance()->IsBackgroundMusicPlaying());
  EXPECT_EQ(LabelOf(MainButton("Audio")), "AUDIO ON");
  // Its backdrop shows, the other menus' one does not; no other-games list, no button.
  EXPECT_TRUE(Widget::Find("MenuCanvas/BackgroundMain") != nullptr);
  EXPECT_EQ(Widget::Find("MenuCanvas/BackgroundOther"), nullptr);
  EXPECT_FALSE(MainButton("MoreGames")->activeSelf());
}

TEST_F(MenuSceneTest, ComingBackFromALevelOpensTheLevelMapAtFullMusicAndPlayLeadsThereToo) {
  PlayerProfile::Instance()->returnToMenuAfterGame = "MenuLevel";
  GameEngineAudio::Instance()->SetBackgroundMusicVolume(0.3f, 0);
  LoadMenu();
  GameEngineMenu* map = manager->CurrentMenu.Get();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->widget()->name, "MenuLevel");
  EXPECT_FALSE(PlayerProfile::Instance()->returnToMenuAfterGame.has_value());
  env.Step(90);
  EXPECT_NEAR(GameEngineAudio::Instance()->GetBackGroundMusicVolume(), 1.0f, 0.35f) << "the fade back to full";
  // Behind the map the other backdrop; the header's own logo is back.
  EXPECT_NE(Widget::Find("MenuCanvas/BackgroundOther"), nullptr);
  EXPECT_NE(Widget::Find("HeaderCanvas/Header/Logo"), nullptr);
  // From the main menu, play leads to the same map, which leads back.
  manager->ShowMenu(main);
  StepUntilOpened(main);
  AnswerConsentIfAsked();
  EXPECT_EQ(Widget::Find("HeaderCanvas/Header/Logo"), nullptr) << "the main menu has its own big title";
  Click(MainButton("Play"));
  StepUntilOpened(map);
  EXPECT_EQ(manager->CurrentMenu.Get(), map);
}

TEST_F(MenuSceneTest, TheAudioSwitchMutesStopsTheMusicAndShowsItInBothMenus) {
  LoadMenu();
  GameEngineAudio* audio = GameEngineAudio::Instance();
  Click(MainButton("Audio"));
  EXPECT_TRUE(audio->muteAllAudio());
  EXPECT_FALSE(audio->IsBackgroundMusicPlaying());
  EXPECT_EQ(LabelOf(MainButton("Audio")), "AUDIO OFF");
  EXPECT_TRUE(GameEngineStorage::Instance()->plist.getBool("MuteAllAudio", false));
  EXPECT_TRUE(GameEngineStorage::Instance()->IsInvoking("SaveNow")) << "kept for the next start";
  // The options show the same, and switch it back.
  Click(Widget::Find("HeaderCanvas/Header/Options"));
  StepUntilOpened(options);
  EXPECT_EQ(LabelOf(OptionsButton("Audio")), "AUDIO OFF");
  Click(OptionsButton("Audio"));
  EXPECT_FALSE(audio->muteAllAudio());
  EXPECT_TRUE(audio->IsBackgroundMusicPlaying());
  EXPECT_EQ(LabelOf(OptionsButton("Audio")), "AUDIO ON");
  // Back to the main menu, which shows the switch as it is now.
  Click(OptionsButton("Back"));
  StepUntilOpened(main);
  EXPECT_EQ(LabelOf(MainButton("Audio")), "AUDIO ON");
}

TEST_F(MenuSceneTest, TheQualityButtonStepsLowMediumHighAndRoundAgainKeepingTheResolution) {
  LoadMenu();
  GameEngineQuality* quality = GameEngineQuality::Instance();
  quality->SetQualityLevel(QualityLevel::Low);
  quality->SetResolution(QualityResolution::Medium);
  manager->ShowMenu(options);
  StepUntilOpened(options);
  Widget* button = OptionsButton("Quality");
  EXPECT_EQ(LabelOf(button), "QUALITY\nLOW");
  std::vector<std::string> shown;
  for (int i = 0; i < 3; ++i) {
    Click(button);
    shown.push_back(LabelOf(button));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"QUALITY\nMEDIUM", "QUALITY\nHIGH", "QUALITY\nLOW"}));
  EXPECT_EQ(GameEngineQuality::GetQualityLevel(), 0);
  EXPECT_EQ(quality->GetResolution(), QualityResolution::Medium);
  EXPECT_EQ(GameEngineStorage::Instance()->plist.getInt("GraphicsQuality", -1), 0);
}

TEST(MenuCaptionsTest, OnlyTheThreeQualityPresetsHaveACaption) {
  struct Case {
    int level;
    std::optional<std::string_view> caption;
  };
  for (const Case& c : {Case{0, "QUALITY\nLOW"}, Case{1, "QUALITY\nMEDIUM"}, Case{2, "QUALITY\nHIGH"},
                        Case{3, std::nullopt}, Case{-1, std::nullopt}})
    EXPECT_EQ(MenuCaptions::Quality(c.level), c.caption) << c.level;
  EXPECT_EQ(MenuCaptions::Audio(true), "AUDIO OFF");
  EXPECT_EQ(MenuCaptions::Audio(false), "AUDIO ON");
}

TEST_F(MenuSceneTest, QuitAsksWithTheGamesQuestionAndOnlyTheLeftButtonEndsTheGame) {
  LoadMenu();
  Click(MainButton("Quit"));
  Dialog* dialog = main->quitDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(main->quitDialogOpen);
  EXPECT_EQ(manager->CurrentMenu.Get(), dialog);
  EXPECT_EQ(dialog->labelTitle->text, "Exit Figurine Critters?");
  EXPECT_EQ(dialog->labelText->text, "Are you sure you want to close Figurine Critters?");
  EXPECT_EQ(dialog->labelButtonLeft->text, "QUIT");
  EXPECT_EQ(dialog->labelButtonRight->text, "ABORT");
  EXPECT_EQ(dialog->initialSelectedWidget.Get(), dialog->panelButtonRight.Get());
  StepUntilOpened(dialog);
  // Abort: the question goes, the main menu is in front again, the game runs on.
  Click(dialog->panelButtonRight.Get());
  env.Step(60);
  EXPECT_FALSE(main->quitDialogOpen);
  EXPECT_EQ(main->quitDialog(), nullptr);
  EXPECT_EQ(manager->CurrentMenu.Get(), main);
  EXPECT_FALSE(engine().quitRequested());
  // Quit: the game ends.
  Click(MainButton("Quit"));
  dialog = main->quitDialog();
  ASSERT_NE(dialog, nullptr);
  StepUntilOpened(dialog);
  Click(dialog->panelButtonLeft.Get());
  EXPECT_FALSE(main->quitDialogOpen);
  EXPECT_TRUE(engine().quitRequested());
}

TEST_F(MenuSceneTest, EscapeAsksTheQuitQuestionAndEscapeAgainAnswersAbort) {
  LoadMenu();
  Input::InjectKey("escape");
  env.Step(1);
  Dialog* dialog = main->quitDialog();
  ASSERT_NE(dialog, nullptr);
  StepUntilOpened(dialog);
  Input::InjectKey("escape");
  env.Step(60);
  EXPECT_EQ(main->quitDialog(), nullptr);
  EXPECT_FALSE(main->quitDialogOpen);
  EXPECT_EQ(manager->CurrentMenu.Get(), main);
  EXPECT_FALSE(engine().quitRequested());
  // In the options Escape goes back instead.
  manager->ShowMenu(options);
  StepUntilOpened(options);
  Input::InjectKey("escape");
  env.Step(1);
  StepUntilOpened(main);
  EXPECT_EQ(main->quitDialog(), nullptr);
}

TEST_F(MenuSceneTest, EveryCaptionOfTheMainMenuOptionsAndQuitQuestionIsInThePlayersLanguage) {
  struct Case {
    const char* language;
    std::vector<std::string> main;  ///< play, audio, quit
    std::vector<std::string> quit;  ///< title, left, right
    const char* quality;
  };
  const std::vector<Case> cases = {
      {"English", {"PLAY", "AUDIO ON", "QUIT"}, {"Exit Figurine Critters?", "QUIT", "ABORT"}, "QUALITY\nHIGH"},
      {"German",
       {"SPIELEN", "TON AN", "BEENDEN"},
       {"Figurine Critters beenden?", "BEENDEN", "ABBRECHEN"},
       "QUALITÄT\nHOCH"},
      {"French",
       {"JOUER", "SON ACTIVÉ", "QUITTER"},
       {"Quitter Figurine Critters ?", "QUITTER", "ANNULER"},
       "QUALITÉ\nHAUTE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    UseLanguage(c.language);
    LoadMenu();
    EXPECT_EQ((std::vector<std::string>{LabelOf(MainButton("Play")), LabelOf(MainButton("Audio")),
                                        LabelOf(MainButton("Quit"))}),
              c.main);
    main->OnAskQuit();
    Dialog* dialog = main->quitDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ((std::vector<std::string>{dialog->labelTitle->text, dialog->labelButtonLeft->text,
                                        dialog->labelButtonRight->text}),
              c.quit);
    GameEngineQuality::Instance()->SetQualityLevel(QualityLevel::High);
    options->RefreshCaptions();
    EXPECT_EQ(options->labelQuality->text, c.quality);
  }
}

TEST_F(MenuSceneTest, OtherGamesShowOnlyWithAListWhereTheBuildHasThemAndNotOnATv) {
  struct Case {
    bool withList;
    bool tv;
    bool shown;
  };
  for (const Case& c : {Case{false, false, false}, Case{true, false, true}, Case{true, true, false}}) {
    SCOPED_TRACE(testing::Message() << "list " << c.withList << ", tv " << c.tv);
    // A menu of the scene stands in for the other games' list.
    env.LoadScene("Menu");
    auto* m = dynamic_cast<MenuMain*>(GameEngineMenuManager::Find()->menuMain.Get());
    GameEngineDevice::Instance()->isAndroidTV = c.tv;
    m->menuMoreGames = c.withList ? GameEngineMenuManager::Find()->menuOptions.Get() : nullptr;
    Widget* button = m->widget()->transform().Find("Buttons/MoreGames")->widget();
    button->SetActive(true);
    m->Awake();
    EXPECT_EQ(button->activeSelf(), c.shown);
  }
}

TEST_F(MenuSceneTest, WithAutomaticPlayTheMainMenuPlays) {
  LoadMenu();
  // A level selection stands in for the one of the scene.
  auto* levelSelection = options;
  main->menuGameMode = levelSelection;
  GameEngineAutoplay* autoplay = GameEngineAutoplay::Current();
  ASSERT_NE(autoplay, nullptr);
  autoplay->canAutoplayBeEnabled = true;
  ASSERT_TRUE(autoplay->EnableAutoplay());
  env.Step(2);
  EXPECT_EQ(manager->CurrentMenu.Get(), levelSelection);
  EXPECT_EQ(levelSelection->previousMenu.Get(), main);
}

}  // namespace

namespace {

TEST(MenuHeaderTest, TheLeaderboardsButtonShowsOnlyWhereTheBuildHasLeaderboardsAndTheHeaderLeavesNoSubscriber) {
  struct Case {
    bool tv;  ///< on a TV the build has no leaderboards
    bool shown;
  };
  for (const Case& c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.tv ? "tv" : "desktop");
    EngineOptions options;
    options.televisionMode = c.tv;
    TestEngine env(options);
    env.LoadSceneText("Header", R"({"objects": [
      {"name": "Header", "components": [{"type": "MenuHeader", "buttonLeaderboards": {"ref": "Header/Scores"}}],
       "children": [{"name": "Scores", "components": [{"type": "Image"}, {"type": "Button"}]}]}]})");
    const std::size_t subscribers = GameEngineAppConfig::appConfigDownloadedEvent.SubscriberCount();
    Widget* scores = Widget::Find("Header/Scores");
    ASSERT_EQ(scores != nullptr, c.shown);
    // A new configuration refreshes it again.
    if (scores) {
      GameEngineAppConfig::appConfigDownloadedEvent.Raise();
      EXPECT_TRUE(scores->activeSelf());
    }
    Destroy(Widget::Find("Header"));
    env.Step(1);
    EXPECT_EQ(GameEngineAppConfig::appConfigDownloadedEvent.SubscriberCount(), subscribers - 1);
  }
}

}  // namespace

namespace {

TEST(MenuSafeAreaTest, TheHeadersOptionsButtonMovesOutOfASimulatedNotch) {
  struct Case {
    float inset;  ///< pixels cut off the left and right edges
  };
  for (const Case& c : {Case{0}, Case{80}}) {
    SCOPED_TRACE(c.inset);
    EngineOptions options;
    if (c.inset > 0) options.safeArea = SafeAreaInsets{c.inset, 0, c.inset, 0};
    TestEngine env(options);
    env.LoadScene("Menu");
    env.Step(30);
    const Rect r = Widget::Find("HeaderCanvas/Header/Options")->GetComponent<RectTransform>()->screenRect();
    // Made 20 pixels from the right edge: inside the whole screen, not inside the notch.
    EXPECT_LE(r.xMax(), 1280 - c.inset + 0.5f);
    if (c.inset == 0) {
      EXPECT_NEAR(r.xMax(), 1260, 0.5f);
    }
    EXPECT_NEAR(r.width, 240, 0.5f) << "moved, not squeezed";
  }
}

}  // namespace

TEST_F(MenuSceneTest, AFirstStartAsksOnceAboutPersonalisedAdsAndTheOptionsChangeTheAnswer) {
  answerConsent = false;
  LoadMenu();
  auto* consent = dynamic_cast<Dialog*>(manager->CurrentMenu.Get());
  ASSERT_NE(consent, nullptr);
  StepUntilOpened(consent);
  EXPECT_EQ(consent->labelTitle->text, MenuMain::kConsentTitle);
  EXPECT_EQ(consent->labelButtonLeft->text, MenuMain::kConsentYes);
  EXPECT_EQ(consent->labelButtonRight->text, MenuMain::kConsentNo);
  GameEngineAds* ads = GameEngineAds::Instance();
  EXPECT_FALSE(ads->adsConsentAsked());
  EXPECT_EQ(AdNetwork::Get().MetaData("gdpr", "consent"), "false");  // not before a yes
  consent->OnLeftButtonClicked();
  StepUntilOpened(main);
  EXPECT_TRUE(ads->adsConsentAsked());
  EXPECT_TRUE(ads->adsConsentPersonalised());
  EXPECT_EQ(AdNetwork::Get().MetaData("gdpr", "consent"), "true");
  // Asked once: opening the main menu again asks nothing.
  main->AskAdsConsent();
  EXPECT_EQ(manager->CurrentMenu.Get(), main);
  // The options show the answer and change it.
  manager->ShowMenu(options);
  StepUntilOpened(options);
  Widget* button = OptionsButton("AdsConsent");
  EXPECT_EQ(LabelOf(button), MenuOptions::kAdsPersonalised);
  Click(button);
  EXPECT_FALSE(ads->adsConsentPersonalised());
  EXPECT_EQ(AdNetwork::Get().MetaData("gdpr", "consent"), "false");
  EXPECT_EQ(LabelOf(button), MenuOptions::kAdsNotPersonalised);
  UseLanguage("German");
  options->RefreshCaptions();
  EXPECT_EQ(LabelOf(button), "WERBUNG: NICHT PERSONALISIERT");
}
