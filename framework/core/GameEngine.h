#pragma once
// The application core. Whichever scene component runs first (main menu, menu header, level
// controller) calls GameEngine::Initialize(); the core then asks for 60 frames per second
// and a screen that never dims, finds the build configuration and brings up every service,
// in a fixed order, so later calls to their Instance find them:
//
//   development profile, download cache, social login, analytics (with "App:Start:Version:"),
//   app configuration, storage, device information, quality, ads, leaderboards, newsfeed,
//   audio, the app configuration's downloaded event, input, screen recording, autoplay.
//
// Services that live outside this library (or are built later) join that order by
// registering their bring-up for their place (GameEngine::RegisterService); a place with
// nothing registered is skipped. It also tracks where the player is (`location`), watches
// the screen for size and orientation changes, and offers the rating prompt and store page.

#include "framework/core/GameConfiguration.h"
#include "framework/core/GameEngineBuildConfiguration.h"
#include "framework/core/GameEngineEvent.h"
#include "framework/core/GameEngineSingleton.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class GameEngine : public GameEngineSingleton<GameEngine> {
 public:
  static inline const TemplateAttribute templateAttribute{"GameEngine"};

  /// The places in the start order; services register their bring-up for one of them.
  enum class Service {
    DevelopmentProfile,
    DownloadCache,  ///< clearing the engine's download cache
    SocialLogin,
    Analytics,
    AppConfig,
    Storage,
    DeviceInformation,
    Quality,
    Ads,
    Leaderboards,
    Newsfeed,
    Audio,
    AppConfigDownloadedSubscription,
    Input,
    ScreenRecording,
    Autoplay,
  };
  /// Adds a bring-up for a place in the start order (call from a static initialiser).
  static int RegisterService(Service place, std::function<void()> bringUp);

  // Shared by the whole app.
  /// Raised with the new location each time it is set.
  static inline GameEngineEvent<const std::string&> locationChangedEvent;
  /// Set when the app quits.
  static inline bool isQuitting = false;
  /// Raised when the screen's width, height or orientation changed.
  static inline GameEngineEvent<> screenPropertiesChanged;

  /// Asked on every return from pause to check for a new app configuration, with the reason
  /// "App Resume". Set by the app configuration.
  static inline std::function<void(const std::string& reason)> checkForAppConfigDownload;
  /// Whether the device platform is Amazon (no rating prompt there). Set by device
  /// information; unset, the build target decides.
  static inline std::function<bool()> isAmazonPlatform;

  // Instance fields, in declared order.
  std::string affiliatePHGLinkParameter;
  std::int32_t prevScreenWidth = 0;
  std::int32_t prevScreenHeight = 0;
  std::int32_t prevScreenOrientation = 0;

  /// The active build configuration; looked up on first use, null when there is none.
  static const GameEngineBuildConfiguration* buildConfiguration();
  static const GameConfiguration* gameConfiguration();
  /// Finds and keeps the active build configuration (logs a build error when there is none).
  static void GetBuildConfiguration();

  /// Where the player is: a menu's location, "MenuMain", "Game".
  const std::string& location() const { return _location; }
  /// Stores the location and raises locationChangedEvent with it.
  void location(std::string value);

  /// Logs and returns `url` unchanged (no affiliate programme in this game).
  std::string MakeAffiliateLink(const std::string& url);
  /// The store's review page at once (`now`), or the native prompt with the game's values.
  void AskToRateApp(bool now);
  void AskToRateAppTimed(int launches, float hoursFirst, float hoursBetween, const std::string& title,
                         const std::string& message);
  /// Resets the rating prompt's counters (a new version may ask again).
  static void ResetAskToRateApp();
  /// Opens the app's page in the store.
  void OpenRatePage();
  /// Ends the app through the platform's quit helper.
  static void Quit();

  /// The repeating screen check (every 0.1 s).
  void CheckScreen();

  void Awake() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  static void BringUp(Service place);
  std::string _location;
};
