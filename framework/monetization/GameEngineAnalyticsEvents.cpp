/*
 * Builds the path strings of the design events by joining a fixed prefix to at most one outside
 * text, which passes through With and so through CleanEventPart. Nothing is sent here: each
 * function returns a new string, which the caller hands to GameEngineAnalytics::DesignEvent. The
 * functions share no state, so they can be called in any order.
 */
#include "framework/monetization/GameEngineAnalyticsEvents.h"

#include "framework/monetization/GameEngineAnalytics.h"

namespace {
// Adds no separator itself, so `fixed` must already end in ":". An outside text of "a:b" after
// "Newsfeed:Show:" gives "Newsfeed:Show:a b", still three parts.
std::string With(const char* fixed, std::string_view outside) {
  return fixed + GameEngineAnalytics::CleanEventPart(outside);
}
}  // namespace

std::string GameEngineAnalyticsEvents::AppStart(std::string_view v) { return With("App:Start:Version:", v); }
std::string GameEngineAnalyticsEvents::AppInstall(std::string_view v, bool isFree) {
  // The suffix is joined on after the cleaning, because CleanEventPart would turn its ":" into a
  // blank. Version "1.2" with `isFree` set gives "App:Install:Version:1.2:Free".
  return With("App:Install:Version:", v) + (isFree ? ":Free" : ":Paid");
}
std::string GameEngineAnalyticsEvents::AppConfigDownloadRequest(std::string_view reason) {
  return With("App:AppConfig:Download:Request:", reason);
}
std::string GameEngineAnalyticsEvents::AppConfigDownloadSuccess() { return "App:AppConfig:Download:Success"; }
std::string GameEngineAnalyticsEvents::AppConfigDownloadFail(std::string_view error) {
  return With("App:AppConfig:Download:Fail:", error);
}

std::string GameEngineAnalyticsEvents::AdInterstitialRequest(std::string_view t) {
  return With("Ad:Interstitial:Request:Location:", t);
}
std::string GameEngineAnalyticsEvents::AdInterstitialMiss(std::string_view t) {
  return With("Ad:Interstitial:Miss:Location:", t);
}
std::string GameEngineAnalyticsEvents::AdInterstitialShow(std::string_view t) {
  return With("Ad:Interstitial:Show:Location:", t);
}
std::string GameEngineAnalyticsEvents::AdRewardedRequest(std::string_view t) {
  return With("Ad:Rewarded:Request:Location:", t);
}
std::string GameEngineAnalyticsEvents::AdRewardedMiss(std::string_view t) {
  return With("Ad:Rewarded:Miss:Location:", t);
}
std::string GameEngineAnalyticsEvents::AdRewardedShow(std::string_view t) {
  return With("Ad:Rewarded:Show:Location:", t);
}
std::string GameEngineAnalyticsEvents::AdRewardedComplete(std::string_view t) {
  return With("Ad:Rewarded:Complete:Location:", t);
}
std::string GameEngineAnalyticsEvents::AdRewardedSkipped(std::string_view t) {
  return With("Ad:Rewarded:Skipped:Location:", t);
}

std::string GameEngineAnalyticsEvents::NewsfeedShow(std::string_view f) { return With("Newsfeed:Show:", f); }
std::string GameEngineAnalyticsEvents::NewsfeedClick(std::string_view f) { return With("Newsfeed:Click:", f); }
std::string GameEngineAnalyticsEvents::NewsfeedErrorWrongOrientation() { return "Newsfeed:Error:WrongOrientation"; }
std::string GameEngineAnalyticsEvents::NewsfeedErrorImageFetchFailed(std::string_view error) {
  // Caught before With, since CleanEventPart would turn an empty text into "Unknown" and not
  // "Unknown Error". A text of blanks alone passes this test and does end as "Unknown".
  if (error.empty()) return "Newsfeed:Error:ImageFetchFailed:Unknown Error";
  return With("Newsfeed:Error:ImageFetchFailed:", error);
}

std::string GameEngineAnalyticsEvents::MoregamesShow() { return "Moregames:Show"; }
std::string GameEngineAnalyticsEvents::MoregamesClick(std::string_view g) { return With("Moregames:Click:", g); }
