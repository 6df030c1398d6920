/*
 * Starts the app's services in a fixed order and then looks after the state they share. Other code
 * registers bring-up functions by place, and Awake runs them place by place, between the services
 * it starts directly. The build configuration is copied once into a file-wide optional that the
 * static getters read. After start-up a repeating check raises the screen event, and returning
 * from pause asks for a newer app configuration.
 */
#include "framework/core/GameEngine.h"

#include "framework/core/GameEngineBuildSettings.h"
#include "framework/data/GameEngineStorage.h"
#include "framework/monetization/GameEngineAnalytics.h"
#include "framework/monetization/GameEngineAnalyticsEvents.h"
#include "framework/monetization/GameEngineFacebook.h"
#include "framework/monetization/GameEngineGameCenter.h"
#include "framework/monetization/GameEngineRecord.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/os/AndroidQuit.h"
#include "platform/os/RatingPrompt.h"
#include "platform/os/StorePage.h"
#include "platform/render/Screen.h"

#include <map>
#include <vector>

REGISTER_COMPONENT(GameEngine) {
  t.Field("affiliatePHGLinkParameter", &GameEngine::affiliatePHGLinkParameter);
  t.Operation("CheckScreen", &GameEngine::CheckScreen);
}

namespace {

// Empty until a lookup succeeds. A failed lookup leaves it empty, so the next call to
// buildConfiguration() tries again and logs the error again.
std::optional<GameEngineBuildConfiguration> gBuildConfiguration;

// A static inside the function exists from its first use. Static initialisers in other source
// files can therefore register before this file's own globals are set up.
std::map<GameEngine::Service, std::vector<std::function<void()>>>& Registered() {
  static std::map<GameEngine::Service, std::vector<std::function<void()>>> services;
  return services;
}

// Each engine run starts without a configuration, subscribers or quit flag of an earlier run.
[[maybe_unused]] const int kResetPerRun = RegisterEngineSystem("GameEngineRunState", -1000, [](Engine&) {
  // The registered services are left alone: their static initialisers run once per process, so a
  // cleared list would stay empty in the next run. The null return means that this entry adds no
  // system and runs for its effect only.
  gBuildConfiguration.reset();
  GameEngine::locationChangedEvent.Clear();
  GameEngine::screenPropertiesChanged.Clear();
  GameEngine::isQuitting = false;
  return std::unique_ptr<EngineSystem>();
});

int Orientation() { return static_cast<int>(Screen::orientation()); }

}  // namespace

// Returns the new length of the place's list, 2 for its second entry, which gives a static
// variable something to be initialised with. Within a place, bring-ups run in the order they
// registered; across source files that order is not fixed, so they must not rely on it.
int GameEngine::RegisterService(Service place, std::function<void()> bringUp) {
  auto& list = Registered()[place];
  list.push_back(std::move(bringUp));
  return static_cast<int>(list.size());
}

void GameEngine::BringUp(Service place) {
  auto it = Registered().find(place);
  if (it == Registered().end()) return;
  // A bring-up must not register another for its own place, because growing the list would
  // invalidate this loop.
  for (auto& bringUp : it->second)
    if (bringUp) bringUp();
}

// ---------------------------------------------------------------------------------------
// Start-up

void GameEngine::Awake() {
  // 1. Frame rate and screen.
  Time::SetTargetFrameRate(60);
  Time::SetSleepTimeout(-1);
  // 2. The build configuration.
  GetBuildConfiguration();
  // 3. The development profile.
  BringUp(Service::DevelopmentProfile);
  // 4. The engine's download cache.
  BringUp(Service::DownloadCache);
  // 5. Social login.
  if (auto* facebook = GameEngineFacebook::Instance()) facebook->Init(nullptr);
  BringUp(Service::SocialLogin);
  // 6. Analytics, and the start event as the first event of the run.
  if (auto* analytics = GameEngineAnalytics::Instance()) {
    const auto* config = buildConfiguration();
    // Without a configuration the start event still goes out, with an empty version.
    analytics->DesignEvent(GameEngineAnalyticsEvents::AppStart(config ? config->gameVersion : ""));
  }
  BringUp(Service::Analytics);
  // 7. App configuration, storage, device information, quality, ads, leaderboards,
  // newsfeed, audio.
  BringUp(Service::AppConfig);
  GameEngineStorage::Initialize();
  BringUp(Service::Storage);
  BringUp(Service::DeviceInformation);
  BringUp(Service::Quality);
  BringUp(Service::Ads);
  GameEngineGameCenter::Initialize();
  BringUp(Service::Leaderboards);
  BringUp(Service::Newsfeed);
  BringUp(Service::Audio);
  // 8. The app configuration's downloaded event.
  BringUp(Service::AppConfigDownloadedSubscription);
  // 9. Input, screen recording, autoplay.
  BringUp(Service::Input);
  GameEngineRecord::Initialize();
  BringUp(Service::ScreenRecording);
  BringUp(Service::Autoplay);
  // 10. Watch the screen.
  prevScreenWidth = Screen::width();
  prevScreenHeight = Screen::height();
  prevScreenOrientation = Orientation();
  // The values just stored are the baseline, so the first check does not report the starting size
  // as a change. The name must match the operation registered above.
  InvokeRepeating("CheckScreen", 0.1f, 0.1f);
}

void GameEngine::CheckScreen() {
  int w = Screen::width(), h = Screen::height(), o = Orientation();
  // Changes found in one check make one event: a turn from 1920x1080 to 1080x1920 raises it once,
  // though width and height both differ. The new values are stored before the event, so the same
  // change is not reported twice.
  if (w == prevScreenWidth && h == prevScreenHeight && o == prevScreenOrientation) return;
  prevScreenWidth = w;
  prevScreenHeight = h;
  prevScreenOrientation = o;
  if (screenPropertiesChanged.HasSubscribers()) screenPropertiesChanged.Raise();
}

void GameEngine::OnApplicationPause(bool paused) {
  if (paused) return;
  if (checkForAppConfigDownload) checkForAppConfigDownload("App Resume");
}

void GameEngine::OnApplicationQuit() { isQuitting = true; }

// ---------------------------------------------------------------------------------------
// Build configuration

const GameEngineBuildConfiguration* GameEngine::buildConfiguration() {
  if (!gBuildConfiguration) GetBuildConfiguration();
  // Points into the stored copy, so the pointer must not be kept beyond this run: the reset at the
  // next start empties it.
  return gBuildConfiguration ? &*gBuildConfiguration : nullptr;
}

const GameConfiguration* GameEngine::gameConfiguration() {
  const auto* config = buildConfiguration();
  return config ? &config->gameConfiguration : nullptr;
}

void GameEngine::GetBuildConfiguration() {
  if (gBuildConfiguration) return;
  GameEngineBuildSettings* settings = GameEngineBuildSettings::getTemplate();
  const GameEngineBuildConfiguration* active = settings ? settings->GetActiveConfiguration() : nullptr;
  if (!active) {
    Log::Error("GameEngine: Build error. No configuration active or missing. Built with: '{}'",
               settings ? settings->activeConfigurationName : std::string());
    return;
  }
  // Kept as a copy, so later changes to the settings template do not reach it.
  gBuildConfiguration = *active;
}

// ---------------------------------------------------------------------------------------
// Location, links, rating, quit

void GameEngine::location(std::string value) {
  // Stored first, so a subscriber that asks location() gets the new value. Setting the same
  // location again raises the event again.
  _location = std::move(value);
  if (locationChangedEvent.HasSubscribers()) locationChangedEvent.Raise(_location);
}

std::string GameEngine::MakeAffiliateLink(const std::string& url) {
  Log::Info("GameEngine: Affiliate link '{}'", url);
  return url;
}

void GameEngine::AskToRateApp(bool now) {
  // 1. Never on Amazon.
  bool amazon = false;
  // Device information outranks the build target: once the hook is set, the target is not looked
  // at. With neither hook nor configuration the platform counts as not Amazon.
  if (isAmazonPlatform) {
    amazon = isAmazonPlatform();
  } else if (const auto* config = buildConfiguration()) {
    amazon = config->buildTarget == BrightforgeBuildTarget::Amazon;
  }
  if (amazon) return;
  // 2. The review page at once.
  if (now) {
    // The Amazon test comes before this, so even a request for the page at once does nothing
    // there.
    OpenRatePage();
    return;
  }
  // 3. The native prompt decides.
  AskToRateAppTimed(2, 1, 5, "Please support us and rate this game!",
                    "If you like this game please rate it 5 stars to keep free updates coming, thanks!");
}

void GameEngine::AskToRateAppTimed(int launches, float hoursFirst, float hoursBetween, const std::string& title,
                                   const std::string& message) {
  RatingPrompt::AskToRateAppTimed(launches, hoursFirst, hoursBetween, title, message);
}

void GameEngine::ResetAskToRateApp() { RatingPrompt::Reset(); }

void GameEngine::OpenRatePage() {
  const auto* config = buildConfiguration();
  // Without a configuration, both the store address and the bundle ID are passed empty.
  StorePage::OpenReviewPage(config ? config->appStoreURL : "", config ? config->bundleID : "");
}

void GameEngine::Quit() { AndroidQuit::Instance().AN_Exit(); }
