#include "flow/MenuManager.h"
#include "framework/services/GameEngineAudio.h"
#include "progress/PlayerProfile.h"
#include "tests/flow/FlowFixture.h"

#include <gtest/gtest.h>

namespace {
class MenuManagerTest : public FlowTest {
 protected:
  /// The music service with its channel at `volume`, playing or not, before the scene loads.
  GameEngineAudio& Audio(bool playing, float volume) {
    env.LoadSceneText("Boot", R"({"objects": []})");
    GameEngineAudio* audio = GameEngineAudio::Instance();
    EXPECT_NE(audio, nullptr);
    if (playing) audio->PlayBackgroundMusic(true);
    audio->SetBackgroundMusicVolume(volume, 0);
    return *audio;
  }
  static nlohmann::json Refs() {
    return {{"intialMenu", {{"ref", "Canvas/MenuMain"}}}, {"menuLevel", {{"ref", "Canvas/MenuLevel"}}}};
  }
};
}  // namespace

TEST_F(MenuManagerTest, TheMenuSceneOpensTheMainMenuWithTheMusicAtFullVolume) {
  GameEngineAudio& audio = Audio(false, 0.3f);
  MenuScene("Menu", {"MenuMain", "MenuLevel"}, Refs());
  EXPECT_TRUE(audio.IsBackgroundMusicPlaying());  // started: none was playing
  Seconds(1.1);
  EXPECT_EQ(manager().CurrentMenu.Get(), MenuNamed("MenuMain"));
  EXPECT_EQ(MenuNamed("MenuMain")->menuState, MenuState::Opened);
  EXPECT_NEAR(audio.GetBackGroundMusicVolume(), audio.audioSourceBackgrounds[audio.audioSourceBackgroundsIndex].volume,
              0.02f);
}

TEST_F(MenuManagerTest, ComingBackFromALevelOpensTheLevelSelectionOnceAndTurnsTheMusicUp) {
  GameEngineAudio& audio = Audio(true, 0.3f);
  PlayerProfile::Instance()->returnToMenuAfterGame = MenuManager::kMenuLevel;
  MenuScene("Menu", {"MenuMain", "MenuLevel"}, Refs());
  EXPECT_FALSE(PlayerProfile::Instance()->returnToMenuAfterGame.has_value());
  engine().RunFrames(1);
  EXPECT_EQ(manager().CurrentMenu.Get(), MenuNamed("MenuLevel"));
  EXPECT_EQ(audio.audioBackgroundPrimary.audioFadeTarget, MenuManager::kMenuMusicVolume);
  Seconds(1.1);
  EXPECT_NEAR(audio.GetBackGroundMusicVolume(), 1.0f, 0.02f);
  // The next load of the menu scene starts on the main menu again.
  MenuScene("Menu", {"MenuMain", "MenuLevel"}, Refs());
  engine().RunFrames(1);
  EXPECT_EQ(manager().CurrentMenu.Get(), MenuNamed("MenuMain"));
}

TEST_F(MenuManagerTest, ALevelDimsTheMusicAndForgetsWhereToReturn) {
  GameEngineAudio& audio = Audio(true, 1.0f);
  PlayerProfile::Instance()->returnToMenuAfterGame = MenuManager::kMenuLevel;
  MenuScene("Level_1", {"MenuMain", "MenuLevel"}, Refs());
  engine().RunFrames(1);
  EXPECT_FALSE(PlayerProfile::Instance()->returnToMenuAfterGame.has_value());
  EXPECT_EQ(manager().CurrentMenu.Get(), MenuNamed("MenuMain"));  // the scene's own first menu
  Seconds(1.1);
  EXPECT_NEAR(audio.GetBackGroundMusicVolume(), MenuManager::kLevelMusicVolume, 0.02f);
  EXPECT_TRUE(audio.IsBackgroundMusicPlaying());
}
