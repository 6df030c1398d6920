/*
 * Runs the local ad network frame by frame and checks its state against the callbacks it sends.
 * The fixture registers a recorder and defines three placements; a test then adjusts the settings
 * and calls Initialize. Frames carry the placements to ready and an ad from start to finish, so
 * the tests step before they read the recorded calls. Time is counted in fixed frames, not on a
 * real clock.
 */
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdNetworkView.h"
#include "platform/core/Log.h"
#include "platform/core/Widget.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// Writes down every callback of the network.
class NetworkCallbacks : public AdNetworkListener {
 public:
  void OnAdNetworkReady(const std::string& id) override {
    // Ready callbacks are recorded on request only, so that tests which count calls or look at the
    // last one are not disturbed by them.
    if (withReady) calls.push_back("ready " + id);
  }
  void OnAdNetworkError(const std::string& message) override { calls.push_back("error " + message); }
  void OnAdNetworkStart(const std::string& id) override { calls.push_back("start " + id); }
  void OnAdNetworkFinish(const std::string& id, AdShowResult r) override {
    calls.push_back("finish " + id + " " + std::to_string(static_cast<int>(r)));
  }
  std::vector<std::string> calls;
  bool withReady = false;
};

class AdNetworkTest : public EngineTest {
 protected:
  AdNetworkTest() : network(AdNetwork::Get()) {
    network.SetListener(&recorder);
    network.DefinePlacement("video", AdPlacementKind::Interstitial);
    network.DefinePlacement("rewardedVideo", AdPlacementKind::Rewarded);
    network.DefinePlacement("banner", AdPlacementKind::Banner);
  }
  // The recorder is a member of the fixture, so it must be unregistered before it is destroyed
  // with it.
  ~AdNetworkTest() override { network.RemoveListener(&recorder); }
  /// Steps frames of the engine's fixed frame time until `seconds` have passed.
  void Wait(float seconds) {
    // The cast cuts off a part frame and the added one makes sure the time has passed: 1.5 seconds
    // gives 90 + 1 = 91 frames.
    int frames = static_cast<int>(seconds * 60) + 1;
    env.Step(frames);
  }
  AdNetwork& network;
  NetworkCallbacks recorder;
};

}  // namespace

TEST(AdNetworkSettings, ReadsTheDevelopersSettingsAndSkipsWhatItDoesNotKnow) {
  LogCapture log;
  // Spaces around entries are ignored. Three entries are refused with a warning each: the unknown
  // "what", the negative ready and the video value that is no number. The refused ones do not
  // overwrite the earlier 8 and 2.5.
  AdNetworkSettings s = AdNetworkSettings::Parse(" noFill , ready=8,video=2.5, close=0, error,what, ready=-1,video=x");
  EXPECT_TRUE(s.noFill);
  EXPECT_TRUE(s.error);
  EXPECT_FLOAT_EQ(s.readySeconds, 8);
  EXPECT_FLOAT_EQ(s.videoSeconds, 2.5f);
  EXPECT_FLOAT_EQ(s.interstitialCloseSeconds, 0);
  EXPECT_EQ(log.Count(LogLevel::Warning, "AdNetwork: setting"), 3);
}

TEST_F(AdNetworkTest, PlacementsBecomeReadyAfterTheConfiguredTime) {
  recorder.withReady = true;
  network.settings.readySeconds = 2;
  network.Initialize("game", true);
  EXPECT_TRUE(network.IsTestMode());
  Wait(1.5f);
  EXPECT_FALSE(network.IsReady("video"));
  Wait(1);
  EXPECT_TRUE(network.IsReady("video"));
  EXPECT_TRUE(network.IsReady("rewardedVideo"));
  // The callbacks come in alphabetical order of the ids, not in the order in which the fixture
  // defines the placements.
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"ready banner", "ready rewardedVideo", "ready video"}));
}

TEST_F(AdNetworkTest, WithoutFillNothingIsEverReadyAndShowingFails) {
  network.settings.noFill = true;
  network.Initialize("game", false);
  Wait(3);
  EXPECT_FALSE(network.IsReady("video"));
  network.Show("video");
  env.Step();
  ASSERT_EQ(recorder.calls.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the message text open.
  EXPECT_EQ(recorder.calls[0].rfind("error", 0), 0u);
  EXPECT_TRUE(network.showing().empty());
}

TEST_F(AdNetworkTest, TheVideoCountsDownCanBeSkippedAndCompletesAtZero) {
  network.settings.readySeconds = 0;
  network.settings.videoSeconds = 2;
  network.Initialize("game", false);
  env.Step();
  recorder.calls.clear();
  // Watched to the end.
  network.Show("rewardedVideo");
  EXPECT_FALSE(network.IsReady("rewardedVideo"));
  env.Step();
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"start rewardedVideo"});
  Widget* view = Widget::Find("AdNetworkRewarded(Clone)");
  // The view may carry either name, with or without the clone suffix.
  if (!view) view = Widget::Find("AdNetworkRewarded");
  ASSERT_NE(view, nullptr);
  auto* parts = view->GetComponent<AdNetworkView>();
  ASSERT_NE(parts, nullptr);
  EXPECT_TRUE(parts->buttonSkip->activeSelf());
  EXPECT_FALSE(parts->buttonClose->activeSelf());
  Wait(2.2f);
  // The video lasts 2 seconds and the wait is 133 frames, about 2.2 seconds, so it ends by itself
  // without Close. The result is 2 for a video watched to its end and 1 for a skipped one.
  EXPECT_EQ(recorder.calls.back(), "finish rewardedVideo 2");
  EXPECT_TRUE(network.showing().empty());
  // Skipped.
  env.Step(2);
  network.Show("rewardedVideo");
  env.Step(10);
  network.Skip();
  env.Step();
  EXPECT_EQ(recorder.calls.back(), "finish rewardedVideo 1");
}

TEST_F(AdNetworkTest, TheCardClosesOnlyOnceItsCloseButtonIsThere) {
  network.settings.readySeconds = 0;
  network.settings.interstitialCloseSeconds = 1;
  network.Initialize("game", false);
  env.Step();
  network.Show("video");
  env.Step();
  // Two frames are far less than the 1 second the close button needs, so both calls are ignored
  // and the card stays up.
  network.Close();
  network.Skip();  // a card has no skip
  env.Step();
  EXPECT_EQ(network.showing(), "video");
  Wait(1);
  EXPECT_TRUE(network.CanClose());
  network.Close();
  env.Step();
  EXPECT_EQ(recorder.calls.back(), "finish video 2");
}

TEST_F(AdNetworkTest, AnErrorSettingReportsAnErrorInsteadOfAnAd) {
  network.settings.readySeconds = 0;
  network.settings.error = true;
  network.Initialize("game", false);
  env.Step();
  recorder.calls.clear();
  network.Show("video");
  env.Step();
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].rfind("error", 0), 0u);
  EXPECT_TRUE(network.showing().empty());
}

TEST_F(AdNetworkTest, TheBannerStripComesAndGoes) {
  network.Initialize("game", false);
  network.ShowBanner("banner");
  EXPECT_TRUE(network.IsBannerShown());
  network.HideBanner(false);
  EXPECT_FALSE(network.IsBannerShown());
  // "video" is defined as an interstitial, so the request ends in an error and no strip appears.
  network.ShowBanner("video");  // not a banner placement
  EXPECT_FALSE(network.IsBannerShown());
  env.Step();
  EXPECT_EQ(recorder.calls.back().rfind("error", 0), 0u);
}

TEST_F(AdNetworkTest, WithoutAGameIdTheNetworkDoesNotStart) {
  // No ready delay and three frames rule out timing: the empty id alone keeps the network from
  // starting.
  network.settings.readySeconds = 0;
  network.Initialize("", false);
  env.Step(3);
  EXPECT_FALSE(network.IsInitialized());
  EXPECT_FALSE(network.IsReady("video"));
}
