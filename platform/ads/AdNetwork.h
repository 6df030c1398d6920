#pragma once
// Local stand-in for the video-ad network's SDK. It offers what the SDK offers (a listener,
// metadata entries such as the consent, initialisation with a game id and a test flag,
// placements that become ready, showing a placement, a banner) and shows its own test ads
// inside the game instead of fetching any: a full-screen interstitial card with a close
// button, a rewarded video that counts down with a skip button and completes at zero, and a
// banner strip. Their looks are the templates "AdNetworkInterstitial", "AdNetworkRewarded"
// and "AdNetworkBanner" of the content.
//
//   AdNetwork& network = AdNetwork::Get();
//   network.SetListener(this);
//   network.DefinePlacement("rewardedVideo", AdPlacementKind::Rewarded);
//   network.SetMetaData("gdpr", "consent", "true");
//   network.Initialize(gameId, testMode);
//   if (network.IsReady("rewardedVideo")) network.Show("rewardedVideo");
//
// The listener hears, on the main thread during a frame: a placement became ready, an error,
// a placement started showing, a placement finished (watched to the end, skipped or failed).
//
// How the network behaves is a setting (AdNetworkSettings): how long placements take to be
// ready, no fill at all, an error instead of an ad, how long the video runs. A developer sets
// them with the environment variable CRITTERS_ADS ("noFill", "error", "ready=8",
// "video=3", comma-separated); tests set them directly. The network runs on unscaled time, so
// a paused game does not stop an ad.

#include "platform/core/Object.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Widget;

/// What a placement is, as the network's dashboard would have it.
enum class AdPlacementKind { Interstitial, Rewarded, Banner };

/// How a shown placement ended.
enum class AdShowResult { Failed = 0, Skipped = 1, Finished = 2 };

enum class AdBannerPosition { TopCenter, BottomCenter };

/// The SDK's listener: the four callbacks.
class AdNetworkListener {
 public:
  virtual ~AdNetworkListener() = default;
  virtual void OnAdNetworkReady(const std::string& placementId) = 0;
  virtual void OnAdNetworkError(const std::string& message) = 0;
  virtual void OnAdNetworkStart(const std::string& placementId) = 0;
  virtual void OnAdNetworkFinish(const std::string& placementId, AdShowResult result) = 0;
};

struct AdNetworkSettings {
  /// Seconds (unscaled) from initialisation, and from the end of a shown ad, until a
  /// placement is ready again.
  float readySeconds = 1;
  /// No placement ever becomes ready.
  bool noFill = false;
  /// Showing a placement reports an error and shows nothing.
  bool error = false;
  /// Seconds the rewarded video runs before it completes.
  float videoSeconds = 5;
  /// Seconds before the interstitial card can be closed.
  float interstitialCloseSeconds = 1;

  /// Reads "noFill", "error", "ready=S", "video=S", "close=S" separated by commas; unknown
  /// words and numbers that do not read are skipped with a warning.
  static AdNetworkSettings Parse(std::string_view text);
};

class AdNetwork {
 public:
  /// The network of the running engine (made with it).
  static AdNetwork& Get();

  AdNetworkSettings settings;

  void SetListener(AdNetworkListener* listener) { listener_ = listener; }
  /// Removes `listener` when it is the current one.
  void RemoveListener(AdNetworkListener* listener);
  /// One metadata entry; a later entry of the same category and key replaces it.
  void SetMetaData(const std::string& category, const std::string& key, const std::string& value);
  /// The metadata value, empty when never set.
  std::string MetaData(const std::string& category, const std::string& key) const;
  void DefinePlacement(const std::string& placementId, AdPlacementKind kind);
  /// Starts the network; placements then become ready after `readySeconds`.
  void Initialize(const std::string& gameId, bool testMode);
  bool IsInitialized() const { return initialized_; }
  bool IsTestMode() const { return testMode_; }
  const std::string& gameId() const { return gameId_; }

  bool IsReady(const std::string& placementId) const;
  /// Shows a ready full-screen placement (the start callback follows in the next frame); a
  /// placement that is not ready, unknown or a banner gives the error callback.
  void Show(const std::string& placementId);

  void SetBannerPosition(AdBannerPosition position) { bannerPosition_ = position; }
  AdBannerPosition bannerPosition() const { return bannerPosition_; }
  void ShowBanner(const std::string& placementId);
  void HideBanner(bool destroy);
  bool IsBannerShown() const { return bannerShown_; }

  // The ad on screen, as the player sees it.
  /// The placement being shown; empty when none.
  const std::string& showing() const { return showing_; }
  AdPlacementKind showingKind() const { return showingKind_; }
  /// Seconds the rewarded video still runs, or until the card can be closed.
  float secondsLeft() const { return secondsLeft_; }
  /// The close button of the card; at the end of the video its complete button.
  bool CanClose() const { return !showing_.empty() && secondsLeft_ <= 0; }
  /// The player closes the ad (ignored while it cannot be closed yet).
  void Close();
  /// The player skips the video (the rewarded video only).
  void Skip();

  /// Runs the timers; called once per frame with the unscaled frame time.
  void Tick(float unscaledDeltaTime);
  /// Forgets everything (a new engine run).
  void Reset();

 private:
  struct Placement {
    AdPlacementKind kind = AdPlacementKind::Interstitial;
    float readyIn = 0;
    bool ready = false;
  };
  void Finish(AdShowResult result);
  void MakeView();
  void UpdateView();
  void DropView();
  void MakeBanner();
  void DropBanner();

  AdNetworkListener* listener_ = nullptr;
  std::map<std::pair<std::string, std::string>, std::string> metaData_;
  std::map<std::string, Placement> placements_;
  bool initialized_ = false;
  bool testMode_ = false;
  std::string gameId_;
  AdBannerPosition bannerPosition_ = AdBannerPosition::BottomCenter;
  bool bannerShown_ = false;
  std::string bannerPlacement_;
  std::string showing_;
  AdPlacementKind showingKind_ = AdPlacementKind::Interstitial;
  bool startPending_ = false;
  float secondsLeft_ = 0;
  // Callbacks wait for the next Tick, as the SDK's come from its own thread into a frame.
  std::vector<std::function<void()>> pending_;
  Ref<Widget> view_;
  Ref<Widget> banner_;
};
