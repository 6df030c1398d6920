#pragma once
// One build configuration: everything that differs between the stores and devices a build
// is made for (names, store ids, version, which features exist, the ids of the ad network,
// leaderboards and achievements). Configurations are plain records held by the build
// settings template (GameEngineBuildSettings); the application core finds the active one.
//
// Feature getters: on an Android TV several features are off whatever the record says.
// Device information reports the TV through `isAndroidTV`.

#include "framework/core/BrightforgeBuildTarget.h"
#include "framework/core/GameConfiguration.h"
#include "framework/core/RecordCodec.h"
#include "platform/core/Version.h"

#include <functional>
#include <string>
#include <vector>

class GameEngineBuildConfiguration {
 public:
  std::string configurationName = "New configuration";
  BrightforgeBuildTarget buildTarget = BrightforgeBuildTarget::Android;
  std::string buildDefines;
  std::string buildSuffix;
  bool batchBuild = false;
  std::string appName;
  std::string appDisplayName;
  std::string appStoreID;
  std::string appStoreURL;
  std::string bundleID;
  std::vector<std::string> languages;
  bool enablePlayfab = false;
  bool enableNetwork = false;
  bool enableAttribution = false;
  bool enableFacebook = false;
  bool enableGooglePlay = false;
  bool enableGameCenter = false;
  bool enableSharing = false;
  bool enablePushNotifications = false;
  /// "1.2.0": sent with the start event, and a change of it is a version upgrade of the store.
  /// The game's own version unless the configuration names one (the shipped ones do not).
  std::string gameVersion{Version::Game()};
  std::string gameVersionMultiplayerBase = "0.0.0";
  std::string bundleVersionCode;
  /// Address of the remote configuration document.
  std::string appConfigFile;
  std::string videoAds_GameID;
  std::string videoAds_PlacementRewarded;
  std::string videoAds_PlacementInterstitial;
  std::string videoAds_PlacementBanner;
  std::string heyzap_AdmobApplicationIdentifier;
  bool isKochavaEnabled = false;
  bool usesPhoton = false;
  /// Leaderboard ids by index; an index beyond the list or an empty entry is not used.
  std::vector<std::string> leaderboards;
  /// Achievement ids by index, the same way.
  std::vector<std::string> achievements;
  std::string cloudProjectId;
  std::string facebookInviteURL;
  std::string facebookInvitePreviewURL;
  std::string facebookID;
  bool IsMoreGamesSupported = false;
  bool IsTouchSupported = false;
  bool IsMouseSupported = false;
  bool IsKeyboardSupported = false;
  bool IsPatchDownloadSupported = false;
  bool IsVideoSupported = false;
  bool IsRatingSupported = false;
  bool IsLeaderboardSupported = false;
  bool IsAchievementSupported = false;
  bool IsShareSupported = false;
  bool IsWebBrowserSupported = false;
  bool IsAudioSettingSupported = false;
  bool IsCameraAccessSupported = false;
  bool IsFacebookSDKSupported = false;
  bool IsFacebookSDK_TVSupported = false;
  bool IsPushNotificationSupported = false;
  std::string amazon_gameCircleApiKey;
  std::string android_googlePlayServicesId;
  std::string android_googlePlayWebClientID;
  std::string android_apiConsoleProjectID;
  std::string macos_appStoreCategory;
  bool macos_signApplication = false;
  /// Schemes besides https that links from the newsfeed and the other games may open (a
  /// store's own addresses, such as "market"); names without ":".
  std::vector<std::string> storeLinkSchemes;
  GameConfiguration gameConfiguration;

  /// Set by device information: whether the game runs on an Android TV. Unset: not a TV.
  static inline std::function<bool()> isAndroidTV;

  // Feature getters (false on an Android TV) and their setters.
  bool moreGamesSupported() const { return IsMoreGamesSupported && !OnTV(); }
  void moreGamesSupported(bool v) { IsMoreGamesSupported = v; }
  bool touchSupported() const { return IsTouchSupported && !OnTV(); }
  void touchSupported(bool v) { IsTouchSupported = v; }
  bool mouseSupported() const { return IsMouseSupported && !OnTV(); }
  void mouseSupported(bool v) { IsMouseSupported = v; }
  bool keyboardSupported() const { return IsKeyboardSupported && !OnTV(); }
  void keyboardSupported(bool v) { IsKeyboardSupported = v; }
  bool videosSupported() const { return IsVideoSupported && !OnTV(); }
  void videosSupported(bool v) { IsVideoSupported = v; }
  bool ratingSupported() const { return IsRatingSupported && !OnTV(); }
  void ratingSupported(bool v) { IsRatingSupported = v; }
  bool leaderboardsSupported() const { return IsLeaderboardSupported && !OnTV(); }
  void leaderboardsSupported(bool v) { IsLeaderboardSupported = v; }
  bool isShareSupported() const { return IsShareSupported && !OnTV(); }
  void isShareSupported(bool v) { IsShareSupported = v; }
  bool isWebBrowserSupported() const { return IsWebBrowserSupported && !OnTV(); }
  void isWebBrowserSupported(bool v) { IsWebBrowserSupported = v; }
  /// The TV flag on an Android TV, the normal flag elsewhere.
  bool isFacebookSDKSupported() const { return OnTV() ? IsFacebookSDK_TVSupported : IsFacebookSDKSupported; }
  void isFacebookSDKSupported(bool v) { IsFacebookSDKSupported = v; }
  // These do not depend on the device.
  bool supportsPatchDownload() const { return IsPatchDownloadSupported; }
  void supportsPatchDownload(bool v) { IsPatchDownloadSupported = v; }
  bool achievementsSupported() const { return IsAchievementSupported; }
  void achievementsSupported(bool v) { IsAchievementSupported = v; }
  bool audioSettingSupported() const { return IsAudioSettingSupported; }
  void audioSettingSupported(bool v) { IsAudioSettingSupported = v; }
  bool cameraAccessSupported() const { return IsCameraAccessSupported; }
  bool isPushNotificationSupported() const { return IsPushNotificationSupported; }

  /// Copies the identity, version and store fields, the patch-download and achievement
  /// flags as stored, and the device-dependent flags as their getters report them here.
  void Copy(const GameEngineBuildConfiguration& from);

 private:
  static bool OnTV() { return isAndroidTV && isAndroidTV(); }
};

template <>
struct RecordFields<GameEngineBuildConfiguration> {
  static constexpr bool kDefined = true;
  template <typename V>
  static void Visit(V&& v) {
    using C = GameEngineBuildConfiguration;
    v("configurationName", &C::configurationName);
    v("buildTarget", &C::buildTarget);
    v("buildDefines", &C::buildDefines);
    v("buildSuffix", &C::buildSuffix);
    v("batchBuild", &C::batchBuild);
    v("appName", &C::appName);
    v("appDisplayName", &C::appDisplayName);
    v("appStoreID", &C::appStoreID);
    v("appStoreURL", &C::appStoreURL);
    v("bundleID", &C::bundleID);
    v("languages", &C::languages);
    v("enablePlayfab", &C::enablePlayfab);
    v("enableNetwork", &C::enableNetwork);
    v("enableAttribution", &C::enableAttribution);
    v("enableFacebook", &C::enableFacebook);
    v("enableGooglePlay", &C::enableGooglePlay);
    v("enableGameCenter", &C::enableGameCenter);
    v("enableSharing", &C::enableSharing);
    v("enablePushNotifications", &C::enablePushNotifications);
    v("gameVersion", &C::gameVersion);
    v("gameVersionMultiplayerBase", &C::gameVersionMultiplayerBase);
    v("bundleVersionCode", &C::bundleVersionCode);
    v("appConfigFile", &C::appConfigFile);
    v("videoAds_GameID", &C::videoAds_GameID);
    v("videoAds_PlacementRewarded", &C::videoAds_PlacementRewarded);
    v("videoAds_PlacementInterstitial", &C::videoAds_PlacementInterstitial);
    v("videoAds_PlacementBanner", &C::videoAds_PlacementBanner);
    v("heyzap_AdmobApplicationIdentifier", &C::heyzap_AdmobApplicationIdentifier);
    v("isKochavaEnabled", &C::isKochavaEnabled);
    v("usesPhoton", &C::usesPhoton);
    v("leaderboards", &C::leaderboards);
    v("achievements", &C::achievements);
    v("cloudProjectId", &C::cloudProjectId);
    v("facebookInviteURL", &C::facebookInviteURL);
    v("facebookInvitePreviewURL", &C::facebookInvitePreviewURL);
    v("facebookID", &C::facebookID);
    v("IsMoreGamesSupported", &C::IsMoreGamesSupported);
    v("IsTouchSupported", &C::IsTouchSupported);
    v("IsMouseSupported", &C::IsMouseSupported);
    v("IsKeyboardSupported", &C::IsKeyboardSupported);
    v("IsPatchDownloadSupported", &C::IsPatchDownloadSupported);
    v("IsVideoSupported", &C::IsVideoSupported);
    v("IsRatingSupported", &C::IsRatingSupported);
    v("IsLeaderboardSupported", &C::IsLeaderboardSupported);
    v("IsAchievementSupported", &C::IsAchievementSupported);
    v("IsShareSupported", &C::IsShareSupported);
    v("IsWebBrowserSupported", &C::IsWebBrowserSupported);
    v("IsAudioSettingSupported", &C::IsAudioSettingSupported);
    v("IsCameraAccessSupported", &C::IsCameraAccessSupported);
    v("IsFacebookSDKSupported", &C::IsFacebookSDKSupported);
    v("IsFacebookSDK_TVSupported", &C::IsFacebookSDK_TVSupported);
    v("IsPushNotificationSupported", &C::IsPushNotificationSupported);
    v("amazon_gameCircleApiKey", &C::amazon_gameCircleApiKey);
    v("android_googlePlayServicesId", &C::android_googlePlayServicesId);
    v("android_googlePlayWebClientID", &C::android_googlePlayWebClientID);
    v("android_apiConsoleProjectID", &C::android_apiConsoleProjectID);
    v("macos_appStoreCategory", &C::macos_appStoreCategory);
    v("macos_signApplication", &C::macos_signApplication);
    v("storeLinkSchemes", &C::storeLinkSchemes);
    v("gameConfiguration", &C::gameConfiguration);
  }
};
