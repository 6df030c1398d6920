/*
 * Connects the ads service to the video-ad network in both directions. Requests enter through the
 * overridden show, hide and availability methods, which check isReady or a placement id before
 * they reach the network. Results return through the listener callbacks, which compare the
 * placement id, send an analytics event and then call the ads service. A true result from a show
 * method therefore means only that the ad was handed over; its start and finish arrive separately.
 * Event tags are read from the ads service at the moment of sending.
 */
#include "framework/monetization/GameEngineAdsAdapterVideoAds.h"

#include "framework/core/GameEngine.h"
#include "framework/core/GameEngineAutoplay.h"
#include "framework/core/GameEngineGameProfile.h"
#include "framework/monetization/GameEngineAds.h"
#include "framework/monetization/GameEngineAnalytics.h"
#include "framework/monetization/GameEngineAnalyticsEvents.h"
#include "platform/core/Log.h"

namespace {

bool DebugAds() { return GameEngineAds::DebugLogging(); }

bool ShowTestAds() {
  const GameEngineGameProfileBase* p = GameEngineGameProfileBase::Current();
  // A missing game profile counts as no, so test ads need a profile that asks for them.
  return p && p->showTestAds;
}

void Send(const std::string& path) {
  if (auto* analytics = GameEngineAnalytics::Instance()) analytics->DesignEvent(path);
}

std::string InterstitialTag() {
  GameEngineAds* ads = GameEngineAds::Instance();
  return ads ? ads->GetInterstitialRequestTag() : "Unknown";
}

std::string RewardedTag() {
  GameEngineAds* ads = GameEngineAds::Instance();
  return ads ? ads->GetRewardedRequestTag() : "Unknown";
}

}  // namespace

GameEngineAdsAdapterVideoAds::GameEngineAdsAdapterVideoAds() {
  // 1. The ids of this build.
  Log::Info("GameEngineAdsAdapterVideoAds: Initializing...");
  const GameEngineBuildConfiguration* config = GameEngine::buildConfiguration();
  const std::string gameId = config ? config->videoAds_GameID : std::string();
  if (config) {
    placementInterstitial_ = config->videoAds_PlacementInterstitial;
    placementRewarded_ = config->videoAds_PlacementRewarded;
    placementBanner_ = config->videoAds_PlacementBanner;
  }
  // 2. No game id: no network.
  if (gameId.empty()) {
    Log::Error("GameEngineAdsAdapterVideoAds: GameID not set");
    return;
  }
  // 3. The network with the player's consent, in test mode when the profile asks.
  isReady = true;
  AdNetwork& network = AdNetwork::Get();
  // The listener and the placements are set before Initialize, so a callback raised while the
  // network starts already finds this object with its ids filled in.
  network.SetListener(this);
  network.DefinePlacement(placementInterstitial_, AdPlacementKind::Interstitial);
  network.DefinePlacement(placementRewarded_, AdPlacementKind::Rewarded);
  network.DefinePlacement(placementBanner_, AdPlacementKind::Banner);
  GameEngineAds* ads = GameEngineAds::Instance();
  // No ads service means no consent, the same answer as for a player who has not been asked yet.
  const bool consent = ads && ads->adsConsentPersonalised();
  // Works only because isReady was set above; SetConsent returns at once without it. The entry is
  // written before Initialize so that the network starts with it, and again afterwards.
  SetConsent(consent);
  network.Initialize(gameId, ShowTestAds());
  SetConsent(consent);
  network.SetBannerPosition(AdBannerPosition::TopCenter);
  // The banner starts hidden and stays so until the ads service calls ShowBanner.
  network.HideBanner(false);
}

// The network object outlives this adapter, so it must not keep a pointer to it.
GameEngineAdsAdapterVideoAds::~GameEngineAdsAdapterVideoAds() { AdNetwork::Get().RemoveListener(this); }

void GameEngineAdsAdapterVideoAds::SetConsent(bool personalised) {
  if (!isReady) return;
  AdNetwork::Get().SetMetaData(kConsentCategory, kConsentKey, personalised ? "true" : "false");
}

bool GameEngineAdsAdapterVideoAds::ShowInterstitial() {
  if (!isReady) return false;
  const std::string tag = InterstitialTag();
  Send(GameEngineAnalyticsEvents::AdInterstitialRequest(tag));
  AdNetwork& network = AdNetwork::Get();
  if (network.IsReady(placementInterstitial_)) {
    network.Show(placementInterstitial_);
    return true;
  }
  // A request ends either in this miss or in a call to Show; the matching show event is sent
  // later, by OnVideoAdsDidStart.
  Send(GameEngineAnalyticsEvents::AdInterstitialMiss(tag));
  return false;
}

bool GameEngineAdsAdapterVideoAds::ShowRewardedVideo() {
  if (!isReady) return false;
  const std::string tag = RewardedTag();
  Send(GameEngineAnalyticsEvents::AdRewardedRequest(tag));
  AdNetwork& network = AdNetwork::Get();
  if (network.IsReady(placementRewarded_)) {
    network.Show(placementRewarded_);
    return true;
  }
  Send(GameEngineAnalyticsEvents::AdRewardedMiss(tag));
  return false;
}

void GameEngineAdsAdapterVideoAds::ShowBanner(bool /*showOnTop*/, bool /*forceReload*/) {
  // The position was fixed when the network started.
  if (!placementBanner_.empty()) AdNetwork::Get().ShowBanner(placementBanner_);
}

void GameEngineAdsAdapterVideoAds::HideBanner(bool /*destroy*/) {
  if (!placementBanner_.empty()) AdNetwork::Get().HideBanner(false);
}

bool GameEngineAdsAdapterVideoAds::GetCurrentBannerDimensions(Rect& banner) {
  banner = Rect{};
  return false;
}

bool GameEngineAdsAdapterVideoAds::IsRewardedVideAvailable() {
  return isReady && AdNetwork::Get().IsReady(placementRewarded_);
}

void GameEngineAdsAdapterVideoAds::Update() {
  // A game that plays itself watches the video to the end and closes the card when it can,
  // as a patient player would.
  if (!isReady || !GameEngineAutoplay::IsActive()) return;
  AdNetwork& network = AdNetwork::Get();
  if (network.CanClose()) network.Close();
}

void GameEngineAdsAdapterVideoAds::OnVideoAdsReady(const std::string& placementId) {
  if (DebugAds()) Log::Info("GameEngineAds: OnVideoAdsReady for {}", placementId);
}

void GameEngineAdsAdapterVideoAds::OnVideoAdsDidError(const std::string& message) {
  if (DebugAds()) Log::Info("GameEngineAds: OnVideoAdsDidError with {}", message);
}

void GameEngineAdsAdapterVideoAds::OnVideoAdsDidStart(const std::string& placementId) {
  if (DebugAds()) Log::Info("GameEngineAds: OnVideoAdsDidStart for {}", placementId);
  // The empty checks keep a placement that was not configured from matching a callback with an
  // empty id.
  if (!placementInterstitial_.empty() && placementId == placementInterstitial_) {
    Send(GameEngineAnalyticsEvents::AdInterstitialShow(InterstitialTag()));
  } else if (!placementRewarded_.empty() && placementId == placementRewarded_) {
    Send(GameEngineAnalyticsEvents::AdRewardedShow(RewardedTag()));
  } else {
    // Other placements, such as the banner, do not cover the game, so they must not reach
    // WillShowInterstitial below.
    return;
  }
  if (GameEngineAds* ads = GameEngineAds::Instance()) ads->WillShowInterstitial();
}

void GameEngineAdsAdapterVideoAds::OnVideoAdsDidFinish(const std::string& placementId, AdShowResult showResult) {
  if (DebugAds()) Log::Info("GameEngineAds: OnVideoAdsDidFinish for {}", placementId);
  GameEngineAds* ads = GameEngineAds::Instance();
  if (!placementInterstitial_.empty() && placementId == placementInterstitial_) {
    // Whatever the result: a card closed early was still shown.
    if (!ads) return;
    ads->DidShowInterstitial();
    ads->WillHideInterstitial();
    // The date is taken when the ad closes, so its running time does not use up the pacing
    // interval. The rewarded branch below leaves this date alone.
    ads->lastInterstitialAd = GameEngineAds::Now();
    if (DebugAds())
      Log::Info("GameEngineAds: lastShownInterstitial set to {}", ads->lastInterstitialAd.ToGeneralLocal());
    return;
  }
  if (!placementRewarded_.empty() && placementId == placementRewarded_) {
    // Any result other than Finished counts as skipped and earns nothing.
    const bool finished = showResult == AdShowResult::Finished;
    const std::string tag = RewardedTag();
    Send(finished ? GameEngineAnalyticsEvents::AdRewardedComplete(tag)
                  : GameEngineAnalyticsEvents::AdRewardedSkipped(tag));
    if (!ads) return;
    // The completion hook runs before the hide event, so listeners of that event find the outcome
    // already handled.
    ads->RewardedInterstitialComplete(finished);
    ads->WillHideInterstitial();
  }
}
