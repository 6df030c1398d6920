#pragma once
// The adapter of the video-ad network (platform/ads): initialises it with the build
// configuration's game id and the player's consent, shows its interstitial and rewarded
// placements and its banner, and turns its callbacks into the ads service's hooks and into
// analytics events ("Ad:Interstitial:Show:Location:" + tag and the like).
//
// Without a game id the network is never initialised: every request answers false and no
// event is sent.

#include "framework/monetization/GameEngineAdsAdapter.h"
#include "platform/ads/AdNetwork.h"

#include <string>

class GameEngineAdsAdapterVideoAds : public GameEngineAdsAdapter, public AdNetworkListener {
 public:
  /// The consent metadata entry handed to the network.
  static constexpr const char* kConsentCategory = "gdpr";
  static constexpr const char* kConsentKey = "consent";

  /// Reads the ids from the build configuration and initialises the network.
  GameEngineAdsAdapterVideoAds();
  ~GameEngineAdsAdapterVideoAds() override;

  // Fields in declared order.
  float previousAudioVolume = -1;
  bool bannerVisible = false;
  /// The network was initialised (a game id is configured).
  bool isReady = false;

  bool ShowInterstitial() override;
  bool ShowRewardedVideo() override;
  void ShowBanner(bool showOnTop, bool forceReload) override;
  void HideBanner(bool destroy) override;
  bool GetCurrentBannerDimensions(Rect& banner) override;
  bool IsRewardedVideAvailable() override;
  /// Drives the network's test ad while the game plays itself: the video is watched to the
  /// end, the card closed as soon as it can be.
  void Update() override;

  void OnVideoAdsReady(const std::string& placementId);
  void OnVideoAdsDidError(const std::string& message);
  void OnVideoAdsDidStart(const std::string& placementId);
  void OnVideoAdsDidFinish(const std::string& placementId, AdShowResult showResult);
  std::string GetRewardedPlacement(const std::string& placementId) const { return placementId; }

  /// Hands the player's answer to the network as the consent entry ("true" / "false").
  void SetConsent(bool personalised);

  // The network's listener.
  void OnAdNetworkReady(const std::string& placementId) override { OnVideoAdsReady(placementId); }
  void OnAdNetworkError(const std::string& message) override { OnVideoAdsDidError(message); }
  void OnAdNetworkStart(const std::string& placementId) override { OnVideoAdsDidStart(placementId); }
  void OnAdNetworkFinish(const std::string& placementId, AdShowResult result) override {
    OnVideoAdsDidFinish(placementId, result);
  }

  const std::string& placementInterstitial() const { return placementInterstitial_; }
  const std::string& placementRewarded() const { return placementRewarded_; }
  const std::string& placementBanner() const { return placementBanner_; }

 private:
  std::string placementInterstitial_, placementRewarded_, placementBanner_;
};
