#pragma once
// Every design event the game sends, in one place, so each name is written exactly once.
// A part taken from outside (a version, a reason, a location tag, a feed or game name, an
// error text) is cleaned with GameEngineAnalytics::CleanEventPart before it is joined in:
// it can never add parts to the path.
//
//   analytics->DesignEvent(GameEngineAnalyticsEvents::AdRewardedShow(tag));

#include <string>
#include <string_view>

class GameEngineAnalyticsEvents {
 public:
  // App (application core, storage, app configuration).
  static std::string AppStart(std::string_view gameVersion);
  static std::string AppInstall(std::string_view gameVersion, bool isFree);
  /// `reason`: "App Start" or "App Resume".
  static std::string AppConfigDownloadRequest(std::string_view reason);
  static std::string AppConfigDownloadSuccess();
  static std::string AppConfigDownloadFail(std::string_view error);

  // Ads (ad network adapter); `tag` is a location name or "Unknown".
  static std::string AdInterstitialRequest(std::string_view tag);
  static std::string AdInterstitialMiss(std::string_view tag);
  static std::string AdInterstitialShow(std::string_view tag);
  static std::string AdRewardedRequest(std::string_view tag);
  static std::string AdRewardedMiss(std::string_view tag);
  static std::string AdRewardedShow(std::string_view tag);
  static std::string AdRewardedComplete(std::string_view tag);
  static std::string AdRewardedSkipped(std::string_view tag);

  // Newsfeed.
  static std::string NewsfeedShow(std::string_view feedName);
  static std::string NewsfeedClick(std::string_view feedName);
  static std::string NewsfeedErrorWrongOrientation();
  /// "...:Unknown Error" when the download gave no error text.
  static std::string NewsfeedErrorImageFetchFailed(std::string_view error);

  // More games.
  static std::string MoregamesShow();
  static std::string MoregamesClick(std::string_view gameName);
};
