#pragma once
// What the ads service (GameEngineAds) asks of an ad network. The base answers every request
// with false or nothing, so a build without a network still runs; a network's adapter
// overrides what it offers (GameEngineAdsAdapterVideoAds).

#include "platform/render/Screen.h"

#include <string>

class GameEngineAdsAdapter {
 public:
  virtual ~GameEngineAdsAdapter() = default;

  // Fields in declared order (nothing depends on them).
  bool supportsEditorInterstitial = false;
  bool supportsEditorRewarded = false;
  bool supportsEditorBanner = false;

  /// True when an interstitial is being shown.
  virtual bool ShowInterstitial() { return false; }
  /// True when a rewarded video is being shown; its end reaches
  /// GameEngineAds::RewardedInterstitialComplete.
  virtual bool ShowRewardedVideo() { return false; }
  virtual void ShowBanner(bool /*showOnTop*/, bool /*forceReload*/) {}
  virtual void HideBanner(bool /*destroy*/) {}
  /// The banner's screen rectangle; false (and the zero rectangle) when unknown.
  virtual bool GetCurrentBannerDimensions(Rect& banner) {
    banner = Rect{};
    return false;
  }
  virtual bool IsRewardedVideAvailable() { return false; }
  virtual void FetchRewardedVideo() {}
  virtual void FetchOfferwall() {}
  virtual bool IsOfferwallAvailable() { return false; }
  virtual bool ShowOfferwall(const std::string& /*location*/) { return false; }
  virtual void CheckOfferwall(const std::string& /*currency*/) {}
  /// Called every frame by the ads service.
  virtual void Update() {}
};
