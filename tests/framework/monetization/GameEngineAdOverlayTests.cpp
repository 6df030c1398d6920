/*
 * Checks that the placeholder ad overlays take the sound, the menu's input and the selection while
 * they are up and give them back as they found them. An overlay takes hold when its component is
 * added and lets go through a button method or the destruction of its object. SetUp starts the ads
 * service, puts a menu in front and counts the show and hide events. The tests then add an
 * overlay, leave it and compare the state with the one before.
 */
#include "framework/core/GameEngineMenu.h"
#include "framework/core/GameEngineMenuManager.h"
#include "framework/monetization/GameEngineBannerCanvas.h"
#include "framework/monetization/GameEngineInterstitialCanvas.h"
#include "framework/monetization/GameEngineRewardedCanvas.h"
#include "framework/services/GameEngineAudio.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Transform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "tests/framework/monetization/AdsFixture.h"

#include <gtest/gtest.h>

namespace {

class AdOverlayTest : public AdsTest {
 protected:
  void SetUp() override {
    Start();
    GameEngineMenuManager* manager = Widget::Create("MenuManager")->AddComponent<GameEngineMenuManager>();
    Widget* menuObject = Widget::Create("MenuLevel");
    group = menuObject->AddComponent<CanvasGroup>();
    menu = menuObject->AddComponent<GameEngineMenu>();
    // The menu is wired by hand instead of being opened. The chain from the manager to the current
    // menu to this group leads the overlay to the flag that the tests read.
    menu->_canvasGroup = group;
    manager->CurrentMenu = menu;
    GameEngineAds::OnShowInterstitial.Subscribe([this] { ++shown; });
    GameEngineAds::OnHideInterstitial.Subscribe([this] { ++hidden; });
  }
  template <typename T>
  T* Overlay() {
    return Widget::Create("Overlay")->AddComponent<T>();
  }

  CanvasGroup* group = nullptr;
  GameEngineMenu* menu = nullptr;
  int shown = 0, hidden = 0;
};

}  // namespace

TEST_F(AdOverlayTest, AMutedPlayerStaysMutedAfterEveryWayOutOfAnOverlay) {
  GameEngineAudio* audio = GameEngineAudio::Instance();
  ASSERT_NE(audio, nullptr);
  enum Exit { Close, Complete, Abort, Destroyed };
  for (bool muted : {true, false}) {
    for (Exit exit : {Close, Complete, Abort, Destroyed}) {
      SCOPED_TRACE(std::to_string(muted) + " " + std::to_string(exit));
      audio->SetMuteAllAudio(muted);
      GameEngineAdOverlay* overlay = nullptr;
      // Close belongs to the interstitial and the other exits use the rewarded overlay, so the
      // casts below match the type created here.
      if (exit == Close) {
        overlay = Overlay<GameEngineInterstitialCanvas>();
      } else {
        overlay = Overlay<GameEngineRewardedCanvas>();
      }
      // The volume drops as soon as the component is added, whether or not the player had muted.
      EXPECT_EQ(AudioListener::volume(), 0);
      if (exit == Close) static_cast<GameEngineInterstitialCanvas*>(overlay)->OnClick();
      if (exit == Complete) static_cast<GameEngineRewardedCanvas*>(overlay)->OnClickComplete();
      if (exit == Abort) static_cast<GameEngineRewardedCanvas*>(overlay)->OnClickAbort();
      if (exit == Destroyed) Destroy(overlay->widget());
      env.Step();
      EXPECT_EQ(AudioListener::volume(), muted ? 0 : 1);
    }
  }
  // Two mute states times four exits make 8 overlays. Equal counts show that each way out raises
  // the hide event once, and rewarded overlays raise these events too.
  EXPECT_EQ(shown, 8);
  EXPECT_EQ(hidden, 8);
}

TEST_F(AdOverlayTest, TheMenuInFrontTakesInputAgainOnlyWhenItDidBefore) {
  enum Exit { Close, Complete, Abort, Destroyed };
  for (bool interactable : {false, true}) {
    for (Exit exit : {Close, Complete, Abort, Destroyed}) {
      SCOPED_TRACE(std::to_string(interactable) + " " + std::to_string(exit));
      group->interactable = interactable;
      // The cast gives both branches a common type; pointers to two different derived classes have
      // none of their own.
      GameEngineAdOverlay* overlay = exit == Close
                                         ? static_cast<GameEngineAdOverlay*>(Overlay<GameEngineInterstitialCanvas>())
                                         : Overlay<GameEngineRewardedCanvas>();
      EXPECT_FALSE(group->interactable);
      if (exit == Close) static_cast<GameEngineInterstitialCanvas*>(overlay)->OnClick();
      if (exit == Complete) static_cast<GameEngineRewardedCanvas*>(overlay)->OnClickComplete();
      if (exit == Abort) static_cast<GameEngineRewardedCanvas*>(overlay)->OnClickAbort();
      if (exit == Destroyed) Destroy(overlay->widget());
      env.Step();
      // A menu that refused input before the overlay must go on refusing it, so the old value is
      // restored rather than simply set to true.
      EXPECT_EQ(group->interactable, interactable);
    }
  }
}

TEST_F(AdOverlayTest, TheSelectionComesBackAndARewardedOverlayReportsItsEnd) {
  auto* events = Widget::Create("EventSystem")->AddComponent<EventSystem>();
  Widget* button = Widget::Create("Button");
  events->SetSelectedGameObject(button);
  std::vector<bool> results;
  GameEngineAds::OnRewardedComplete = [&](bool done) { results.push_back(done); };
  auto* overlay = Overlay<GameEngineRewardedCanvas>();
  // Clearing the selection while the overlay is up means that the button can come back only from
  // what the overlay remembered when it was added.
  events->SetSelectedGameObject(nullptr);
  overlay->OnClickAbort();
  overlay->OnClickComplete();  // once ended, a second press does nothing
  EXPECT_EQ(events->currentSelectedGameObject(), button);
  // The abort reports false, and the later completion adds no second entry.
  EXPECT_EQ(results, std::vector<bool>{false});
}

TEST_F(AdOverlayTest, ClosingTheInterstitialPlaceholderStartsThePacing) {
  Overlay<GameEngineInterstitialCanvas>()->OnClick();
  // The fixture's clock stands still unless a test moves it, so the times can be compared exactly.
  EXPECT_EQ(ads->lastInterstitialAd, now);
}

TEST_F(AdOverlayTest, TheBannerPlaceholderMovesItselfToTheFrontAboutTenTimesASecond) {
  Widget* parent = Widget::Create("Canvas");
  Widget* bannerObject = Widget::Create("Banner");
  bannerObject->transform().SetParent(&parent->transform());
  auto* banner = bannerObject->AddComponent<GameEngineBannerCanvas>();
  Widget* other = Widget::Create("Other");
  other->transform().SetParent(&parent->transform());
  EXPECT_EQ(bannerObject->transform().GetSiblingIndex(), 0);
  env.Step();
  // Other was added behind the banner, and one frame puts the banner last of the two. The first
  // move does not wait for the 0.1 second interval, since a frame is shorter than that.
  EXPECT_EQ(bannerObject->transform().GetSiblingIndex(), 1);
  EXPECT_FLOAT_EQ(banner->updateTime, 0.1f);
}
