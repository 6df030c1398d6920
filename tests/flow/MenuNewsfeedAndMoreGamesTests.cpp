// The shipped menu scene with the newsfeed and the other games as a player meets them: the
// other-games button opens the list of the shipped games and back closes it; the newsfeed
// shows its shipped picture over the main menu once the install is old enough, and goes
// when its close button is pressed.

#include "flow/Dialog.h"
#include "flow/MenuMain.h"
#include "framework/core/GameEngine.h"
#include "framework/core/GameEngineMenuManager.h"
#include "framework/data/GameEngineStorage.h"
#include "framework/monetization/GameEngineAds.h"
#include "framework/monetization/GameEngineExternalLink.h"
#include "framework/monetization/GameEngineMoreGamesEntry.h"
#include "framework/monetization/GameEngineMoreGamesMenu.h"
#include "framework/monetization/GameEngineNewsfeed.h"
#include "framework/monetization/GameEngineNewsfeedMenu.h"
#include "platform/core/Widget.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class MenuExtrasTest : public EngineTest {
 protected:
  void SetUp() override {
    Screen::SetSize(1280, 720);
    GameEngineExternalLink::opener = [this](const std::string& url) {
      opened.push_back(url);
      return true;
    };
  }
  void TearDown() override {
    GameEngineExternalLink::opener = nullptr;
    GameEngineNewsfeed::clock = nullptr;
  }
  void LoadMenu() {
    env.LoadScene("Menu");
    manager = GameEngineMenuManager::Find();
    ASSERT_NE(manager, nullptr);
    main = dynamic_cast<MenuMain*>(manager->menuMain.Get());
    ASSERT_NE(main, nullptr);
    env.Step(1);  // the manager shows its first menu when it first runs
    StepUntil([&] { return manager->CurrentMenu && manager->CurrentMenu->menuState == MenuState::Opened; });
    // A first start asks about personalised ads over the main menu; answered no here.
    if (auto* consent = dynamic_cast<Dialog*>(manager->CurrentMenu.Get())) consent->OnRightButtonClicked();
    for (int i = 0; i < 600 && manager->CurrentMenu.Get() != main; ++i) env.Step();
    ASSERT_EQ(manager->CurrentMenu.Get(), main) << manager->CurrentMenu->widget()->name;
    StepUntil([&] { return manager->CurrentMenu.Get() == main && main->menuState == MenuState::Opened; });
  }
  void StepUntil(const std::function<bool()>& done, int frames = 600) {
    for (int i = 0; i < frames && !done(); ++i) {
      env.Step();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(done());
  }

  GameEngineMenuManager* manager = nullptr;
  MenuMain* main = nullptr;
  std::vector<std::string> opened;
};

TEST_F(MenuExtrasTest, TheOtherGamesButtonOpensTheShippedListAndBackClosesIt) {
  LoadMenu();
  Widget* button = main->widget()->transform().Find("Buttons/MoreGames")->widget();
  ASSERT_TRUE(button->activeSelf());
  main->OnMoreGamesClicked();
  auto* list = dynamic_cast<GameEngineMoreGamesMenu*>(main->menuMoreGames.Get());
  ASSERT_NE(list, nullptr);
  StepUntil([&] { return list->menuState == MenuState::Opened; });
  EXPECT_EQ(GameEngine::Instance()->location(), "MenuMoreGames");
  ASSERT_EQ(list->entries().size(), 3u);
  for (const auto& entry : list->entries()) {
    EXPECT_TRUE(entry->widget()->activeInHierarchy()) << entry->gameName;
    EXPECT_TRUE(entry->imagePreview->sprite) << entry->gameName;
  }
  list->entries()[0]->OnClick();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].rfind("https://", 0), 0u) << opened[0];

  // No banner over the list; leaving it the way the back key does gives the banner back.
  GameEngineAds* ads = GameEngineAds::Instance();
  ASSERT_NE(ads, nullptr);
  EXPECT_TRUE(ads->forceBannerHidden);
  manager->PopMenu(list);
  StepUntil([&] { return list->menuState == MenuState::Closed && manager->CurrentMenu.Get() == main; });
  EXPECT_FALSE(ads->forceBannerHidden);

  // Again, closed by its own button this time.
  main->OnMoreGamesClicked();
  StepUntil([&] { return list->menuState == MenuState::Opened; });
  EXPECT_EQ(list->entries().size(), 3u);  // the tiles were built once
  EXPECT_TRUE(ads->forceBannerHidden);
  list->OnCloseClicked();
  StepUntil([&] { return list->menuState == MenuState::Closed && manager->CurrentMenu.Get() == main; });
  EXPECT_FALSE(ads->forceBannerHidden);
}

TEST_F(MenuExtrasTest, TheShippedNewsfeedShowsOverTheMainMenuOnceTheInstallIsOldEnough) {
  // A fresh install waits: the shipped pacing keeps the newsfeed away for the first minutes.
  LoadMenu();
  GameEngineNewsfeed* newsfeed = GameEngineNewsfeed::Instance();
  ASSERT_NE(newsfeed, nullptr);
  StepUntil([&] { return !newsfeed->feeds.empty() && newsfeed->feeds[0]->imageTextureLandscape; });
  EXPECT_FALSE(newsfeed->isShowing);
  EXPECT_TRUE(newsfeed->ShouldPace());

  // An hour later the main menu opens again: the picture shows, navigation below stops.
  const DateTime later = DateTime::Now().AddSeconds(3600);
  GameEngineNewsfeed::clock = [later] { return later; };
  main->location.clear();
  GameEngine::Instance()->location("MenuMain");
  ASSERT_TRUE(newsfeed->isShowing);
  GameEngineNewsfeedMenu* overlay = newsfeed->gameEngineNewsFeedMenu.Get();
  ASSERT_NE(overlay, nullptr);
  env.Step(2);
  EXPECT_TRUE(overlay->newsFeedImage->sprite);
  ASSERT_NE(EventSystem::current(), nullptr);
  EXPECT_FALSE(EventSystem::current()->sendNavigationEvents);

  // The back key is the newsfeed's: before its close button has shown up it does nothing,
  // and the main menu below does not ask its quit question.
  Input::InjectKey("escape");
  env.Step(2);
  EXPECT_EQ(main->quitDialog(), nullptr);
  EXPECT_FALSE(overlay->closing());
  // After two seconds the close button is there, and the back key closes the picture as it
  // does; then the pause starts.
  engine().RunSeconds(2.5);
  Input::InjectKey("escape");
  env.Step(1);
  EXPECT_TRUE(overlay->closing());
  EXPECT_EQ(main->quitDialog(), nullptr);
  Ref<GameEngineNewsfeedMenu> ref(overlay);
  StepUntil([&] { return !ref; });
  EXPECT_FALSE(newsfeed->isShowing);
  EXPECT_TRUE(EventSystem::current()->sendNavigationEvents);
  EXPECT_EQ(newsfeed->nextShowDate, later.AddSeconds(3600));
}

}  // namespace
