#include "flow/MenuManager.h"
#include "framework/services/GameEngineAudio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Resources.h"
#include "progress/PlayerProfile.h"
#include "tests/flow/FlowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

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

TEST_F(MenuManagerTest, TheOpenAnimationPlaysTheMenusOpenSoundOnce) {
  GameEngineAudio& audio = Audio(false, 1.0f);
  MenuScene("Menu", {"MenuMain", "MenuLevel"}, Refs());
  ASSERT_NE(audio.audioSourceUI, nullptr);
  // The main menu has no sound of its own; the level selection has.
  MenuNamed("MenuLevel")->audioClipOpen = Resources::Get().Load<AudioClip>("Click");
  ASSERT_NE(MenuNamed("MenuLevel")->audioClipOpen, nullptr);
  // The clicks the UI source plays at the most in any frame of the next `seconds`.
  auto clicksIn = [&](double seconds) {
    int most = 0;
    for (int frame = 0; frame < seconds * 60; ++frame) {
      engine().RunFrames(1);
      int n = 0;
      for (const auto& p : AudioSystem::Get()->Playbacks())
        if (p.source == audio.audioSourceUI.Get() && p.clip == "Click") ++n;
      most = std::max(most, n);
    }
    return most;
  };
  EXPECT_EQ(clicksIn(1.2), 0);
  manager().ShowMenu(MenuNamed("MenuLevel"));
  EXPECT_EQ(clicksIn(0.5), 1);  // the clip's sound event, early in the opening
  EXPECT_EQ(clicksIn(0.5), 0);  // and never again while it stays open
}
