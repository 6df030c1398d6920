/*
 * Decides when ads are shown and has a network adapter show them. Awake creates the adapter and
 * subscribes to configuration and location events; each location change then passes install type,
 * ad removal, the show and hide lists and the pacing rules before an interstitial or banner is
 * requested. Rewarded videos and the offerwall each use a single stored hook, which the completion
 * call takes out and runs once. Ad removal and consent are kept in the storage's property list and
 * read from there on each question. Banner visibility combines what the location wants with a
 * separate forced hide.
 */
#include "framework/monetization/GameEngineAds.h"

#include "framework/core/GameEngine.h"
#include "framework/core/GameEngineGameProfile.h"
#include "framework/core/GameEngineMenu.h"
#include "framework/data/GameEngineAppConfig.h"
#include "framework/data/GameEngineLocalization.h"
#include "framework/data/GameEngineStorage.h"
#include "framework/monetization/GameEngineAdsAdapterVideoAds.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Log.h"

#include <cctype>
#include <cmath>
#include <limits>

REGISTER_COMPONENT(GameEngineAds) {
  t.Field("gameEngineBannerCanvasTemplate", &GameEngineAds::gameEngineBannerCanvasTemplate);
  t.Field("gameEngineInterstitialCanvasTemplate", &GameEngineAds::gameEngineInterstitialCanvasTemplate);
  t.Field("gameEngineRewardedInterstitialCanvasTemplate", &GameEngineAds::gameEngineRewardedInterstitialCanvasTemplate);
  t.Field("allowRewardedAsIntersitial", &GameEngineAds::allowRewardedAsIntersitial);
  t.Field("videosToWatch", &GameEngineAds::videosToWatch);
  t.Field("videosWatchDisableForSeconds", &GameEngineAds::videosWatchDisableForSeconds);
  t.Operation("CheckOfferwall", &GameEngineAds::CheckOfferwall);
  t.Operation("NotifyAddBannerChanged", &GameEngineAds::NotifyAddBannerChanged);
}

namespace {

// Each engine run starts without the hooks and subscribers of an earlier one.
[[maybe_unused]] const int kAdsResetPerRun = RegisterEngineSystem("GameEngineAdsRunState", -1000, [](Engine&) {
  // These members are static, so without the reset they would keep callbacks whose captured
  // objects belong to the finished run.
  GameEngineAds::OnRewardedComplete = nullptr;
  GameEngineAds::OnOfferwallComplete = nullptr;
  GameEngineAds::OnAdBannerChanged.Clear();
  GameEngineAds::OnShowInterstitial.Clear();
  GameEngineAds::OnHideInterstitial.Clear();
  GameEngineAds::OnShowOfferwall.Clear();
  GameEngineAds::OnHideOfferwall.Clear();
  GameEngineAds::OnAdStatusChanged.Clear();
  return std::unique_ptr<EngineSystem>();
});

[[maybe_unused]] const int kAdsBringUp =
    GameEngine::RegisterService(GameEngine::Service::Ads, [] { GameEngineAds::Initialize(); });

GameEngineStorage* Storage() { return GameEngineStorage::Instance(); }

// Empty when no engine core is awake or the core has no location; callers test for that and fall
// back.
std::string CurrentLocation() {
  GameEngine* core = GameEngine::IsAwake() ? GameEngine::Instance() : nullptr;
  return core ? core->location() : std::string();
}

/// `from` + `minutes`, or none when the result lies outside the dates a DateTime can hold.
std::optional<DateTime> AddMinutes(const DateTime& from, double minutes) {
  // A NaN would slip through the range test below, since a comparison with it is false.
  if (!std::isfinite(minutes)) return std::nullopt;
  const double seconds = minutes * 60.0;
  // The room is measured towards the end in question, forward to MaxValue or back to MinValue.
  // Comparing before adding keeps AddSeconds within the dates a DateTime can hold.
  const double room = seconds >= 0 ? DateTime::MaxValue().SecondsSince(from) : from.SecondsSince(DateTime::MinValue());
  if (std::abs(seconds) > room) return std::nullopt;
  return from.AddSeconds(seconds);
}

/// Whether the moment `minutes` after `from` lies strictly after `now`; a moment beyond
/// every date counts as later (a pacing that long never ends).
bool LaterThan(const DateTime& from, double minutes, const DateTime& now, DateTime& moment) {
  // The comparison is strict: with 5 minutes from 12:00, 12:04 is still too early and 12:05
  // exactly no longer is. The moment is handed out for the log lines.
  std::optional<DateTime> m = AddMinutes(from, minutes);
  moment = m.value_or(DateTime::MaxValue());
  return !m || *m > now;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Start

void GameEngineAds::Awake() {
  // 1. Nothing asked for yet; the clocks of this run.
  requestedTagRewarded.clear();
  requestedTagInterstitial.clear();
  startTime = Now();
  // Counted from the earliest date, an ordinary spacing has long passed, so it does not hold back
  // the first interstitial of a run.
  lastInterstitialAd = DateTime::MinValue();
  if (DebugLogging())
    Log::Info("GameEngineAds: started at {}, installed at {}", startTime.ToGeneralLocal(),
              installDate().ToGeneralLocal());
  // 2. The network's adapter.
  adapter = std::make_unique<GameEngineAdsAdapterVideoAds>();
  // 3. The offerwall waits; its balances are looked at every 5 seconds.
  pauseOfferwall = true;
  // The method is called by name, so this text and the operation registered above have to change
  // together. The timer runs from the start, but its calls do nothing while pauseOfferwall is set.
  InvokeRepeating("CheckOfferwall", 5, 5);
  // 4. The configuration and the locations.
  if (auto* config = GameEngineAppConfig::Instance())
    config->appConfigDownloadedEvent.Subscribe([this] { OnAppConfigDownloaded(); }, this);
  // Passing this as the owner lets OnDestroy remove the callback, which captures this.
  GameEngine::locationChangedEvent.Subscribe([this](const std::string& l) { OnLocationChanged(l); }, this);
  // 5. Menus ask about interstitials through the menu base.
  GameEngineMenu::shouldShowInterstitial = [](const std::string& location) {
    if (GameEngineAds* ads = GameEngineAds::Instance()) ads->ShouldShowInterstitial(location, nullptr, nullptr);
    // Menus are told no each time, so they do not start an interstitial of their own on top of the
    // one OnLocationChanged decides on.
    return false;
  };
  GameEngineMenu::showInterstitial = [](const std::string& location) {
    if (GameEngineAds* ads = GameEngineAds::Instance()) ads->ShowInterstitial(location);
  };
}

void GameEngineAds::OnDestroy() {
  // The subscribed callbacks use this object, so they are removed before the adapter and the
  // object go away.
  GameEngine::locationChangedEvent.UnsubscribeOwner(this);
  GameEngineAppConfig::appConfigDownloadedEvent.UnsubscribeOwner(this);
  GameEngineMenu::shouldShowInterstitial = nullptr;
  GameEngineMenu::showInterstitial = nullptr;
  adapter.reset();
}

void GameEngineAds::Update() {
  if (adapter) adapter->Update();
}

// Either switch is enough: logDecisions, or debugAds in the current game profile. Without a
// profile only logDecisions counts.
bool GameEngineAds::DebugLogging() {
  if (logDecisions) return true;
  const GameEngineGameProfileBase* p = GameEngineGameProfileBase::Current();
  return p && p->debugAds;
}

// Without storage the type is UNKNOWN, which is not FREE, so OnLocationChanged shows no ads in
// that state.
InstallType GameEngineAds::installType() const {
  GameEngineStorage* s = Storage();
  return s ? s->appFirstInstallType : InstallType::UNKNOWN;
}

// Without storage the install counts as the earliest date, so waits of ordinary length measured
// from it are already over.
DateTime GameEngineAds::installDate() const {
  GameEngineStorage* s = Storage();
  return s ? s->installDate : DateTime::MinValue();
}

// ---------------------------------------------------------------------------------------
// Configuration

void GameEngineAds::OnAppConfigDownloaded() {
  GameEngineAppConfig* config = GameEngineAppConfig::Instance();
  if (config && config->appConfig) ReadConfiguration(*config->appConfig);
  const std::string location = CurrentLocation();
  // The current location may have been judged under the earlier values, so it is judged again with
  // the new ones. This can bring up an interstitial or change the banner right away.
  if (!location.empty()) OnLocationChanged(location);
}

void GameEngineAds::ReadConfiguration(const GameEnginePropertyList& config) {
  // Each key on its own: a value that does not convert keeps the field as it was.
  auto readInt = [&config](const GameEnginePropertyList& doc, std::string_view key, std::int32_t& field,
                           std::int32_t def) {
    try {
      field = doc.getInt(key, def);
    } catch (const std::exception& e) {
      Log::Warning("GameEngineAds: configuration value {} does not convert ({}); kept {}", key, e.what(), field);
    }
    (void)config;
  };
  auto readBool = [](const GameEnginePropertyList& doc, std::string_view key, bool& field, bool def) {
    try {
      field = doc.getBool(key, def);
    } catch (const std::exception& e) {
      Log::Warning("GameEngineAds: configuration value {} does not convert ({}); kept {}", key, e.what(), field);
    }
  };
  auto readText = [](const GameEnginePropertyList& doc, std::string_view key, std::string& field) {
    try {
      field = doc.getString(key, "");
    } catch (const std::exception& e) {
      Log::Warning("GameEngineAds: configuration value {} does not convert ({}); kept '{}'", key, e.what(), field);
    }
  };
  auto readFloat = [](const GameEnginePropertyList& doc, std::string_view key, float& field, float def) {
    try {
      float v = doc.getFloat(key, def);
      // NaN or infinity can convert without an exception, so it is tested before the field is
      // written; the pacing arithmetic relies on a finite number.
      if (!std::isfinite(v)) {
        Log::Warning("GameEngineAds: configuration value {} is no number; kept {}", key, field);
        return;
      }
      field = v;
    } catch (const std::exception& e) {
      Log::Warning("GameEngineAds: configuration value {} does not convert ({}); kept {}", key, e.what(), field);
    }
  };

  // 1. Pricing of the ad removal.
  readInt(config, "Pricing/VideoWatchAmountRequired", videosToWatch, videosToWatch);
  // The current values serve as defaults for these two keys, so a configuration without them
  // changes nothing. The keys under Ads have fixed defaults instead.
  readInt(config, "Pricing/VideoWatchRemoveAdsForSeconds", videosWatchDisableForSeconds, videosWatchDisableForSeconds);
  // 2. Locations and flags, when the "Ads" dictionary is there.
  std::shared_ptr<GameEnginePropertyList> ads = config.getPropertyList("Ads");
  // Without the dictionary the lists, pacing values and banner flags keep what they held.
  if (!ads) return;
  readText(*ads, "ShowLocations", showLocations);
  readText(*ads, "HideLocations", hideLocations);
  readText(*ads, "ShowLocationsBanner", showLocationsBanner);
  readText(*ads, "HideLocationsBanner", hideLocationsBanner);
  readBool(*ads, "AllowRewardedAsIntersitial", allowRewardedAsIntersitial, false);
  // 3. Pacing, when its dictionary is there.
  if (std::shared_ptr<GameEnginePropertyList> pacing = ads->getPropertyList("Pacing")) {
    // The default 0 switches a pacing rule off, since the pacing checks heed only positive values.
    // A Pacing dictionary that names one rule therefore also resets the rules it leaves out.
    readFloat(*pacing, "OneInterstitialPerMinutes", pacingOneInterstitialAdPerMinute, 0);
    readInt(*pacing, "OneRewardedPerMinutes", pacingOneRewardedVideoPerMinute, 0);
    readInt(*pacing, "FirstInterstitialAfterMinutes", pacingFirstInterstitialAfterMinutes, 0);
    readInt(*pacing, "FirstInterstitialAfterMinutesAfterStart", pacingFirstInterstitialAfterMinutesAfterStart, 0);
    readInt(*pacing, "BannerHiddenUntilMinutes", pacingBannerHiddenUntilMinutes, 0);
  }
  // 4. The banner.
  readBool(*ads, "ReloadBannerAfterHide", reloadBannerAfterHide, false);
  readBool(*ads, "BannerOnTop", bannerOnTop, true);
  readBool(*ads, "BannerAdsEnabled", bannerAdsEnabled, false);
}

// ---------------------------------------------------------------------------------------
// Locations

bool GameEngineAds::LocationListContains(std::string_view list, std::string_view location) {
  // Spaces are dropped anywhere in the text, not only around commas, and case is ignored, so Main
  // Menu and mainmenu are the same location.
  auto lower = [](std::string_view s) {
    std::string out;
    for (char c : s)
      if (c != ' ') out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
  };
  const std::string wanted = lower(location);
  const std::string all = lower(list);
  size_t start = 0;
  // The bound is inclusive because a trailing comma leaves start equal to the size. For the list
  // menu, with its comma at 4, start becomes 5, the rest is an empty name, and the break ends the
  // loop.
  while (start <= all.size()) {
    size_t comma = all.find(',', start);
    std::string_view name =
        std::string_view(all).substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // The entry all matches any location, even an empty one. Empty entries, as between two commas,
    // are excluded so that they do not match an empty location.
    if (name == "all" || (!name.empty() && name == wanted)) return true;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return false;
}

void GameEngineAds::ShouldShowInterstitial(const std::string& /*location*/,
                                           const std::function<void()>& /*onShowInterstitial*/,
                                           const std::function<void()>& /*onShouldNotShowInterstitial*/) {
  // The location decision shows interstitials; a menu's question is only taken note of.
}

void GameEngineAds::OnLocationChanged(const std::string& l) {
  // 1. No adapter, no ads.
  if (!adapter) return;
  const bool debug = DebugLogging();
  // 2.
  if (debug) Log::Info("GameEngineAds: OnLocationChanged {}", l);
  // 3. Only a free install sees ads.
  const InstallType type = installType();
  if (type != InstallType::FREE) {
    if (debug) Log::Info("GameEngineAds: Don't show ads because of install type {}", InstallTypeName(type));
    // The banner may still be up from an earlier location, so each refusal hides it. Passing false
    // also withdraws the wish to see it, so lifting a forced hide later does not bring it back.
    HideBanner(false);
    return;
  }
  // 4. Ads switched off.
  if (adsDisabled()) {
    if (debug) Log::Info("GameEngineAds: Don't show ads because of adsDisabled flag set");
    HideBanner(false);
    return;
  }
  // The core's own location goes first; the text that came with the event serves only when the
  // core has none.
  const std::string location = CurrentLocation().empty() ? l : CurrentLocation();
  // 5. Interstitial wanted here? A hide list wins.
  bool interstitialWanted = false;
  // With all in the show list and shop in the hide list, interstitials are wanted everywhere
  // except in shop. The banner lists below work the same way, independently of these two.
  if (LocationListContains(hideLocations, location)) {
    if (debug) Log::Info("GameEngineAds: Don't show interstitial because location {} is set to hide", location);
  } else if (LocationListContains(showLocations, location)) {
    interstitialWanted = true;
  } else if (debug) {
    Log::Info("GameEngineAds: Don't show interstitial because location {}  is not set to show", location);
  }
  // 6. Banner wanted here?
  bool bannerWanted = false;
  if (LocationListContains(hideLocationsBanner, location)) {
    if (debug) Log::Info("GameEngineAds: Don't show banner because location {} is set to hide", location);
  } else if (LocationListContains(showLocationsBanner, location)) {
    bannerWanted = true;
  } else if (debug) {
    Log::Info("GameEngineAds: Don't show banner because location {}  is not set to show", location);
  }
  // 7. The interstitial, unless it is too early.
  if (interstitialWanted && !ShouldPaceInterstitial()) {
    if (debug) Log::Info("GameEngineAds: Show interstitial for location {}", location);
    // Both tags are set, so the adapter reads the same location whichever of the two request tags
    // it asks for.
    requestedTagInterstitial = l;
    requestedTagRewarded = l;
    // The banner decision below goes ahead whether or not an interstitial comes up.
    adapter->ShowInterstitial();
  }
  // 8. to 10. The banner.
  if (!bannerWanted) {
    HideBanner(false);
    return;
  }
  if (!bannerAdsEnabled) {
    if (debug) Log::Info("GameEngineAds: Don't show banner ads, not enabled by config");
    HideBanner(false);
    return;
  }
  // Nothing here waits for the moment to arrive: this method shows a held-back banner only when it
  // runs again after the wait is over.
  if (ShouldPaceBanner()) {
    HideBanner(false);
    return;
  }
  if (debug) Log::Info("GameEngineAds: Show banner ad for location {}", location);
  ShowBanner();
}

// ---------------------------------------------------------------------------------------
// Pacing

bool GameEngineAds::ShouldPaceInterstitial() {
  // True means too early. The rules are tried in turn and the first that applies decides. With a
  // spacing of 3 minutes and the last ad 2 minutes ago, the answer is true however long ago the
  // install and the start were.
  const bool debug = DebugLogging();
  // The clock is read once, so the three rules judge the same moment.
  const DateTime now = Now();
  DateTime moment;
  // 1.
  if (debug)
    Log::Info("GameEngineAds: ShouldPaceInterstitial {},{}", pacingFirstInterstitialAfterMinutes,
              pacingOneInterstitialAdPerMinute);
  // 2. Not so soon after the install.
  if (pacingFirstInterstitialAfterMinutes > 0 &&
      LaterThan(installDate(), pacingFirstInterstitialAfterMinutes, now, moment)) {
    if (debug) Log::Info("GameEngineAds: Pacing first interstitial, too early{}", moment.ToGeneralLocal());
    return true;
  }
  // 3. Not so soon after the last one (only a positive spacing counts: a negative value
  // would reach before the first date there is).
  if (pacingOneInterstitialAdPerMinute > 0 &&
      LaterThan(lastInterstitialAd, pacingOneInterstitialAdPerMinute, now, moment)) {
    if (debug) Log::Info("GameEngineAds: Pacing interstitial, too early {}", moment.ToGeneralLocal());
    return true;
  }
  // 4. Not so soon after the start of this run.
  if (pacingFirstInterstitialAfterMinutesAfterStart > 0 &&
      LaterThan(startTime, pacingFirstInterstitialAfterMinutesAfterStart, now, moment)) {
    if (debug) Log::Info("GameEngineAds: Pacing interstitial after start, too early {}", moment.ToGeneralLocal());
    return true;
  }
  return false;
}

// The wait counts from the install, so restarting the game does not begin it anew.
bool GameEngineAds::ShouldPaceBanner() {
  DateTime moment;
  if (pacingBannerHiddenUntilMinutes > 0 && LaterThan(installDate(), pacingBannerHiddenUntilMinutes, Now(), moment)) {
    if (DebugLogging()) Log::Info("GameEngineAds: Pacing banner, too early");
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// Interstitials and rewarded videos

bool GameEngineAds::ShowInterstitial(const std::string& tag) {
  // Install type, ad removal and pacing are not looked at here; those checks sit in
  // OnLocationChanged. The tags are stored before the adapter is called, so one that reads them
  // during the call gets the new ones.
  requestedTagInterstitial = tag;
  requestedTagRewarded = tag;
  return adapter && adapter->ShowInterstitial();
}

// The outcome reaches the caller through onDone: Finished or Aborted when
// RewardedInterstitialComplete runs the hook, NoVideo before this call returns.
void GameEngineAds::ShowRewardedVideo(GameEngineMenu* menu, const std::string& requestTag,
                                      std::function<void()> onFinished,
                                      std::function<void(GameEngineAdsRewardedVideoResult)> onDone) {
  // 1. The tag of this request.
  requestedTagRewarded = requestTag;
  // 2. The completion hook, replacing an earlier one.
  auto earlier = std::move(OnRewardedComplete);
  // The callbacks are captured by copy, because the hook outlives this call. For a completed video
  // onFinished runs before onDone; an aborted one reaches onDone only, and either callback may be
  // empty.
  OnRewardedComplete = [onFinished, onDone](bool didComplete) {
    if (didComplete) {
      if (onFinished) onFinished();
      if (onDone) onDone(GameEngineAdsRewardedVideoResult::Finished);
    } else if (onDone) {
      onDone(GameEngineAdsRewardedVideoResult::Aborted);
    }
  };
  // 3. A video is on its way.
  if (adapter && adapter->ShowRewardedVideo()) return;
  // 4. None: the menu says so for 2 seconds.
  if (menu) {
    menu->ShowSpinner("", 0);
    // The constant is both the key for the translation and the text shown when there is no
    // localization.
    std::string text = kNoVideoText;
    if (auto* localization = GameEngineLocalization::Instance()) text = localization->Translate(kNoVideoText);
    menu->UpdateSpinner(text, 2);
  }
  // This request has had its answer; a video still on screen keeps the hook it came with.
  OnRewardedComplete = std::move(earlier);
  // Called after the earlier hook is back in place. If the callback asks for another video, the
  // hook of that new request is then not overwritten by the restore.
  if (onDone) onDone(GameEngineAdsRewardedVideoResult::NoVideo);
}

bool GameEngineAds::IsRewardedVideoAvailable() { return adapter && adapter->IsRewardedVideAvailable(); }

void GameEngineAds::RewardedInterstitialComplete(bool didComplete) {
  // Without a hook nobody waits for a result, as when the same video is reported a second time.
  if (!OnRewardedComplete) return;
  // Taken out first: the hook may ask for the next video.
  auto hook = std::move(OnRewardedComplete);
  // A moved-from std::function is left in an unspecified state, so it is emptied explicitly. The
  // test above relies on that.
  OnRewardedComplete = nullptr;
  hook(didComplete);
}

bool GameEngineAds::GetCurrentBannerDimensions(Rect& banner) {
  // Zeroed first, so a caller without an adapter gets an empty rectangle along with false.
  banner = Rect{};
  return adapter && adapter->GetCurrentBannerDimensions(banner);
}

void GameEngineAds::WillShowInterstitial() { OnShowInterstitial.Raise(); }
void GameEngineAds::WillHideInterstitial() { OnHideInterstitial.Raise(); }
void GameEngineAds::WillShowOfferwall() { OnShowOfferwall.Raise(); }
void GameEngineAds::WillHideOfferwall() { OnHideOfferwall.Raise(); }

void GameEngineAds::FetchRewardedVideo() {
  if (adapter) adapter->FetchRewardedVideo();
}
void GameEngineAds::FetchOfferwall() {
  if (adapter) adapter->FetchOfferwall();
}
bool GameEngineAds::IsOfferwallAvailable() { return adapter && adapter->IsOfferwallAvailable(); }

bool GameEngineAds::ShowOfferwall(std::function<void(const std::string&, const std::string&, int)> action) {
  if (!adapter) return false;
  // Stored before the adapter is asked, so a reward reported from inside the call finds it. When
  // no offerwall opens, the hook is dropped and will not answer a later reward.
  OnOfferwallComplete = std::move(action);
  if (!adapter->ShowOfferwall(CurrentLocation())) {
    Log::Info("GameEngineAds: no offerwall available");
    OnOfferwallComplete = nullptr;
    return false;
  }
  return true;
}

void GameEngineAds::RewardOfferwall(const std::string& currencyID, const std::string& currencyName, int amount) {
  if (!OnOfferwallComplete) return;
  // Taken out before it runs, so the hook may open the next offerwall. A further report without a
  // new ShowOfferwall finds no hook and is ignored.
  auto hook = std::move(OnOfferwallComplete);
  OnOfferwallComplete = nullptr;
  hook(currencyID, currencyName, amount);
}

void GameEngineAds::CheckOfferwall() {
  // Awake sets the pause, so the balances are not looked at until it is cleared.
  if (pauseOfferwall || !adapter) return;
  adapter->CheckOfferwall("cn");
  adapter->CheckOfferwall("ca");
}

std::string GameEngineAds::GetInterstitialRequestTag() const {
  // The requested tag goes first, then the current location, then Unknown, so the result is never
  // empty. A tag is not cleared by use and stands until another request replaces it.
  if (!requestedTagInterstitial.empty()) return requestedTagInterstitial;
  std::string location = CurrentLocation();
  return location.empty() ? "Unknown" : location;
}

std::string GameEngineAds::GetRewardedRequestTag() const {
  // A rewarded request sets this tag alone, while an interstitial request sets both, so the two
  // tags can differ.
  if (!requestedTagRewarded.empty()) return requestedTagRewarded;
  std::string location = CurrentLocation();
  return location.empty() ? "Unknown" : location;
}

// ---------------------------------------------------------------------------------------
// Ad removal

bool GameEngineAds::adsActive() const { return installType() == InstallType::FREE && !adsDisabled(); }

bool GameEngineAds::adsDisabledPermanently() const {
  GameEngineStorage* s = Storage();
  return s && s->plist.getBoolOr("GameEngineAds", kAdsDisabledPermanently, false);
}

void GameEngineAds::adsDisabledPermanently(bool value) {
  if (DebugLogging()) Log::Info("GameEngineAds: Disable Ads permanently");
  if (GameEngineStorage* s = Storage()) {
    s->plist.setBool(kAdsDisabledPermanently, value);
    s->Save(true, false);
  }
  // Raised after the value is written and saved, so a subscriber that asks for the ad state gets
  // the new one.
  OnAdStatusChanged.Raise();
}

bool GameEngineAds::adsDisabledTemporarly() const {
  GameEngineStorage* s = Storage();
  if (!s) return false;
  // An end date is stored instead of a flag, so the removal runs out by itself and also holds
  // across restarts. With no date stored, MinValue is never later than now and the answer is
  // false.
  return s->plist.getDateOr("GameEngineAds", kAdsDisabledUntil, DateTime::MinValue()) > Now();
}

void GameEngineAds::adsDisableTemporarlyForSeconds(std::int32_t seconds) {
  if (GameEngineStorage* s = Storage()) {
    // Counted from now, replacing an earlier end instead of extending it: 3600 seconds set at
    // 14:00 end at 15:00, even if 14:30 was stored.
    s->plist.setDate(kAdsDisabledUntil, Now().AddSeconds(seconds));
    s->Save(true, false);
  }
  OnAdStatusChanged.Raise();
}

void GameEngineAds::AdsRemoveVideoWatched() {
  // Videos watched while a removal is running do not count towards the next one.
  if (adsDisabledTemporarly()) return;
  ++videosWatched;
  // With 3 videos required, the third call sets the count back to 0 and starts the removal.
  // Testing for at least that many also covers a requirement lowered below the count already
  // reached.
  if (videosWatched >= videosToWatch) {
    videosWatched = 0;
    adsDisableTemporarlyForSeconds(videosWatchDisableForSeconds);
  }
}

// A new configuration can lower the requirement below the count, which would make the difference
// negative.
int GameEngineAds::adsRemoveVideosToWatchLeft() const { return std::max(0, videosToWatch - videosWatched); }

std::string GameEngineAds::adsDisabledRemainingTime() const {
  if (!adsDisabledTemporarly()) return "0 hours";
  // The storage is present here: without it adsDisabledTemporarly answers false and the method has
  // already returned.
  GameEngineStorage* s = Storage();
  const DateTime until = s->plist.getDateOr("GameEngineAds", kAdsDisabledUntil, DateTime::MinValue());
  return GetTimeStringFor(until.SecondsSince(Now()));
}

std::string GameEngineAds::adsRemoveVideoText() const {
  // The permanent states are tested first, because an end date from an earlier temporary removal
  // may still lie ahead.
  if (installType() == InstallType::PAID || adsDisabledPermanently()) return "Ads disabled permanently";
  if (adsDisabledTemporarly()) return "Ads disabled for " + adsDisabledRemainingTime();
  // With 3 required and 2 watched, left is 1 and the text says 1 video. Zero or a negative
  // difference reads 0 videos.
  const int left = videosToWatch - videosWatched;
  return "Watch " + std::to_string(std::max(0, left)) + (left == 1 ? " video" : " videos") + " to disable Ads for " +
         GetTimeStringFor(videosWatchDisableForSeconds);
}

std::string GameEngineAds::GetTimeStringFor(double seconds) {
  if (seconds >= 3600) {
    // In the default rounding mode halves go to the even number: 5400 seconds are 1.5 hours and
    // read 2 hours, and 9000 seconds are 2.5 hours and also read 2 hours.
    const double h = std::nearbyint(seconds / 3600);
    return h == 1 ? "1 hour" : std::to_string(static_cast<long long>(h)) + " hours";
  }
  // Less than a minute reads 1 minute, zero and negative values included, so a removal in its last
  // seconds does not show 0.
  if (seconds < 60) return "1 minute";
  // Rounding can reach 60 here: 3599 seconds are 59.98 minutes and read 60 minutes, since the hour
  // form starts at 3600.
  const double m = std::nearbyint(seconds / 60);
  return m == 1 ? "1 minute" : std::to_string(static_cast<long long>(m)) + " minutes";
}

// ---------------------------------------------------------------------------------------
// Consent

bool GameEngineAds::adsConsentPersonalised() const {
  GameEngineStorage* s = Storage();
  return s && s->plist.getBoolOr("GameEngineAds", kAdsConsentPersonalised, false);
}

void GameEngineAds::adsConsentPersonalised(bool personalised) {
  if (GameEngineStorage* s = Storage()) {
    s->plist.setBool(kAdsConsentPersonalised, personalised);
    // Set for either answer, so a refusal can be told from a question not yet asked.
    s->plist.setBool(kAdsConsentAsked, true);
    s->Save(true, false);
  }
  // The choice reaches the network only when the adapter is of this type; with another adapter or
  // none it is just stored.
  if (auto* network = dynamic_cast<GameEngineAdsAdapterVideoAds*>(adapter.get())) network->SetConsent(personalised);
}

bool GameEngineAds::adsConsentAsked() const {
  GameEngineStorage* s = Storage();
  return s && s->plist.getBoolOr("GameEngineAds", kAdsConsentAsked, false);
}

// ---------------------------------------------------------------------------------------
// Banner

void GameEngineAds::ShowBanner() {
  if (adsDisabled()) return;
  // The wish is recorded before the forced hide is looked at, so the banner can come up once that
  // hide is lifted.
  bannerShouldBeVisible = true;
  if (forceBannerHidden || !adapter) return;
  adapter->ShowBanner(bannerOnTop, forceReload);
  // A second notification follows 0.1 seconds after the direct one below, so subscribers can read
  // the dimensions again once the adapter has had time to act.
  Invoke("NotifyAddBannerChanged", 0.1f);
  // This can notify as well when the rectangle has changed, so subscribers have to cope with
  // several calls for one change.
  MonitorBannerState();
  NotifyAddBannerChanged();
  // The forced reload applies to one call of the adapter. A call that returned earlier leaves the
  // flag set for the next one.
  forceReload = false;
}

void GameEngineAds::HideBanner(bool wasForced) {
  if (!adapter) return;
  adapter->HideBanner(reloadBannerAfterHide);
  Invoke("NotifyAddBannerChanged", 0.1f);
  NotifyAddBannerChanged();
  // A forced hide keeps the wish, which is how ForceHideBanner can restore the banner; an ordinary
  // hide withdraws it.
  if (!wasForced) bannerShouldBeVisible = false;
}

void GameEngineAds::ForceHideBanner(bool force) {
  if (force) {
    // Set before hiding, so a ShowBanner made by a subscriber during the notification does not
    // bring the banner back.
    forceBannerHidden = true;
    HideBanner(true);
    return;
  }
  forceBannerHidden = false;
  // ShowBanner tests ad removal again, so the banner stays away if ads were disabled in the
  // meantime.
  if (bannerShouldBeVisible) ShowBanner();
}

void GameEngineAds::NotifyAddBannerChanged() { OnAdBannerChanged.Raise(); }

void GameEngineAds::MonitorBannerState() {
  Rect banner{};
  // A banner that is unwanted or forced away counts as an empty rectangle. Its disappearance is
  // therefore noticed as a change, just like a new size or position.
  if (bannerShouldBeVisible && !forceBannerHidden && adapter) adapter->GetCurrentBannerDimensions(banner);
  if (banner == lastBannerRect) return;
  // Stored before notifying, so a subscriber whose reaction leads back here finds no change and
  // the notifications do not loop.
  lastBannerRect = banner;
  NotifyAddBannerChanged();
}
