#pragma once
// Decides when the player sees advertising: interstitials (full-screen ads between screens),
// rewarded videos (on request; watching to the end earns something) and a banner. It talks to
// no network itself: it owns one adapter (GameEngineAdsAdapter) and calls it.
//
// Interstitials and the banner follow the application's location: at every change the
// install type, the ad removal, the location lists and the pacing from the app configuration
// ("Ads", "Ads/Pacing") decide. Rewarded videos are asked for by menus:
//
//   ads->ShowRewardedVideo(this, "AddTime", [this] { OnVideoWatched(); }, nullptr);
//
// Full-screen overlays of the game (newsfeed, other games) keep the banner away while they
// are up with ForceHideBanner(true) and give it back with ForceHideBanner(false); the
// events OnShowInterstitial / OnHideInterstitial tell everybody that a full-screen ad
// covers the game.
//
// All dates are instants on the UTC time line (DateTime), so a change of the device's clock
// zone or daylight saving never stretches a pacing or an ad-free time. The clock is
// `clock` (the wall clock unless a test or a headless run sets another).

#include "framework/core/GameEngineEvent.h"
#include "framework/core/GameEngineSingleton.h"
#include "framework/data/DateTime.h"
#include "framework/data/InstallType.h"
#include "framework/monetization/GameEngineAdsAdapter.h"
#include "framework/monetization/GameEngineAdsRewardedVideoResult.h"
#include "platform/core/FieldCodec.h"
#include "platform/render/Screen.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class GameEngineMenu;
class GameEnginePropertyList;

class GameEngineAds : public GameEngineSingleton<GameEngineAds> {
 public:
  static inline const TemplateAttribute templateAttribute{"GameEngineAds"};

  /// Stored keys.
  static constexpr const char* kAdsDisabledPermanently = "AdsDisabledPermanently";
  static constexpr const char* kAdsDisabledUntil = "AdsDisabledUntil";
  /// Shown on the calling menu's spinner for 2 seconds when no video can be shown.
  static constexpr const char* kNoVideoText = "No video available currently, please try again later...";

  // Hooks and events, shared by the whole program (cleared when an engine starts).
  /// Completion hook of the current rewarded video: one slot, cleared after it ran.
  static inline std::function<void(bool didComplete)> OnRewardedComplete;
  static inline std::function<void(const std::string& currencyId, const std::string& currencyName, int amount)>
      OnOfferwallComplete;
  /// The banner appeared, disappeared or changed size.
  static inline GameEngineEvent<> OnAdBannerChanged;
  /// A full-screen ad (interstitial or rewarded) is about to show / has closed.
  static inline GameEngineEvent<> OnShowInterstitial;
  static inline GameEngineEvent<> OnHideInterstitial;
  static inline GameEngineEvent<> OnShowOfferwall;
  static inline GameEngineEvent<> OnHideOfferwall;
  /// Ads were switched off permanently or for a time.
  static inline GameEngineEvent<> OnAdStatusChanged;

  /// The clock of every pacing and ad-free date; unset: DateTime::Now().
  static inline std::function<DateTime()> clock;
  static DateTime Now() { return clock ? clock() : DateTime::Now(); }
  /// Log the decisions as the development profile's `debugAds` does (the command line's
  /// --debug-ads).
  static inline bool logDecisions = false;
  /// Whether decisions are logged now.
  static bool DebugLogging();

  // Fields in declared order.
  TemplateRef gameEngineBannerCanvasTemplate;
  TemplateRef gameEngineInterstitialCanvasTemplate;
  TemplateRef gameEngineRewardedInterstitialCanvasTemplate;
  /// The ad network adapter, made with the service.
  std::unique_ptr<GameEngineAdsAdapter> adapter;
  bool allowRewardedAsIntersitial = false;
  /// Offerwall checks are suspended.
  bool pauseOfferwall = true;
  std::string requestedTagRewarded;
  std::string requestedTagInterstitial;
  /// Rewarded videos needed to switch ads off for a time.
  std::int32_t videosToWatch = 3;
  std::int32_t videosWatched = 0;
  /// How long ads stay off after that, seconds.
  std::int32_t videosWatchDisableForSeconds = 10800;
  std::string showLocations, hideLocations;
  std::string showLocationsBanner, hideLocationsBanner;
  /// Minimum minutes between interstitials (fractions allowed); 0 or less: no limit.
  float pacingOneInterstitialAdPerMinute = 0;
  std::int32_t pacingOneRewardedVideoPerMinute = 0;
  /// No interstitial until this many minutes after the install date; 0 = off.
  std::int32_t pacingFirstInterstitialAfterMinutes = 0;
  /// No interstitial until this many minutes after the start of this run; 0 = off.
  std::int32_t pacingFirstInterstitialAfterMinutesAfterStart = 0;
  /// No banner until this many minutes after the install date; 0 = off.
  std::int32_t pacingBannerHiddenUntilMinutes = 0;
  bool reloadBannerAfterHide = false;
  bool bannerOnTop = true;
  bool bannerAdsEnabled = false;
  /// When the last interstitial closed (the minimum date before the first of a run).
  DateTime lastInterstitialAd;
  /// When the service was made in this run.
  DateTime startTime;
  bool forceReload = false;
  Rect lastBannerRect;
  /// The last location decision wants a banner.
  bool bannerShouldBeVisible = false;
  /// A full-screen overlay keeps the banner hidden.
  bool forceBannerHidden = false;

  // Configuration and locations.
  /// Reads "Pricing/..." and "Ads"/"Ads/Pacing"; each key on its own (a value that does not
  /// convert is logged and the field keeps its value); then decides again for the current
  /// location.
  void OnAppConfigDownloaded();
  /// The decision about the interstitial and the banner for a new location.
  void OnLocationChanged(const std::string& location);
  /// Asked by every menu when it opens; answers nothing (the location decides).
  void ShouldShowInterstitial(const std::string& location, const std::function<void()>& onShowInterstitial,
                              const std::function<void()>& onShouldNotShowInterstitial);
  /// Whether `location` is in the comma-separated `list` ("All" matches every location;
  /// blanks and case do not count).
  static bool LocationListContains(std::string_view list, std::string_view location);

  // Interstitials and rewarded videos.
  /// Shows an interstitial at once (no location or pacing check).
  bool ShowInterstitial(const std::string& tag);
  /// Shows a rewarded video; `onFinished` runs when it was watched to the end, `onDone` with
  /// the outcome in every case. Without a video `menu` shows kNoVideoText on its spinner.
  void ShowRewardedVideo(GameEngineMenu* menu, const std::string& requestTag, std::function<void()> onFinished,
                         std::function<void(GameEngineAdsRewardedVideoResult)> onDone);
  bool IsRewardedVideoAvailable();
  /// A rewarded video ended: runs and clears OnRewardedComplete.
  void RewardedInterstitialComplete(bool didComplete);
  bool GetCurrentBannerDimensions(Rect& banner);
  void WillShowInterstitial();
  void WillHideInterstitial();
  void DidShowInterstitial() {}
  void WillShowOfferwall();
  void WillHideOfferwall();
  void FetchRewardedVideo();
  void FetchOfferwall();
  bool IsOfferwallAvailable();
  bool ShowOfferwall(std::function<void(const std::string&, const std::string&, int)> action);
  void RewardOfferwall(const std::string& currencyID, const std::string& currencyName, int amount);
  /// Every 5 seconds: the balances of "cn" and "ca", unless paused.
  void CheckOfferwall();
  /// The request tag, else the current location, else "Unknown".
  std::string GetInterstitialRequestTag() const;
  std::string GetRewardedRequestTag() const;

  // Ad removal.
  /// The install type is FREE and ads are not disabled.
  bool adsActive() const;
  bool adsDisabled() const { return adsDisabledPermanently() || adsDisabledTemporarly(); }
  bool adsDisabledPermanently() const;
  void adsDisabledPermanently(bool value);
  /// "AdsDisabledUntil" lies after now.
  bool adsDisabledTemporarly() const;
  void adsDisableTemporarlyForSeconds(std::int32_t seconds);
  /// Counts a watched video; enough of them switch ads off for a time.
  void AdsRemoveVideoWatched();
  int adsRemoveVideosToWatchLeft() const;
  int adsRemoveWillRemoveForSeconds() const { return videosWatchDisableForSeconds; }
  std::string adsDisabledOfferedTime() const { return GetTimeStringFor(videosWatchDisableForSeconds); }
  std::string adsDisabledRemainingTime() const;
  std::string adsRemoveVideoText() const;
  /// "3 hours", "1 hour", "2 minutes", "1 minute".
  static std::string GetTimeStringFor(double seconds);

  // Consent: whether ads may be personalised. Until the player has answered they are not.
  static constexpr const char* kAdsConsentPersonalised = "AdsConsentPersonalised";
  static constexpr const char* kAdsConsentAsked = "AdsConsentAsked";
  bool adsConsentPersonalised() const;
  /// Stores the player's answer (asked from then on), saves and tells the network.
  void adsConsentPersonalised(bool personalised);
  /// Whether the player has answered the consent question.
  bool adsConsentAsked() const;

  // Pacing: true means too early.
  bool ShouldPaceInterstitial();
  bool ShouldPaceBanner();

  // Banner.
  void ShowBanner();
  void HideBanner(bool wasForced);
  void ForceHideBanner(bool force);
  void NotifyAddBannerChanged();
  void MonitorBannerState();

  /// The stored first install type and install date (from the storage).
  InstallType installType() const;
  DateTime installDate() const;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ReadConfiguration(const GameEnginePropertyList& config);
};
