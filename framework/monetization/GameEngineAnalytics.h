#pragma once
// The one way every part of the game reports analytics events. Design events are paths of
// parts separated by ":" ("Ad:Rewarded:Show:Location:" + tag); the development profile can
// switch events off (`disableAnalytics`), log them (`debugAnalytics`) or hold them back (a
// debug build sends nothing).
//
// Text from outside (error texts, names from downloaded lists, versions) goes into a path only
// through CleanEventPart, so a ":" inside it cannot add parts to the path:
//
//   analytics->DesignEvent("App:AppConfig:Download:Fail:" + GameEngineAnalytics::CleanEventPart(error));
//
// The events go to the analytics service, made from `analyticsServiceTemplate` when the
// singleton is made (not in a debug build).

#include "framework/core/GameEngineSingleton.h"
#include "platform/analytics/AnalyticsService.h"

#include <string>
#include <string_view>

class GameEngineAnalytics : public GameEngineSingleton<GameEngineAnalytics> {
 public:
  static inline const TemplateAttribute templateAttribute{"GameEngineAnalytics"};
  /// Longest cleaned part, bytes.
  static constexpr std::size_t kMaxPartLength = 64;

  // Fields in declared order.
  /// The analytics service's own object.
  TemplateRef analyticsServiceTemplate;
  /// The service made from it; none in a debug build.
  Ref<AnalyticsService> analyticsService;
  std::string customDimension01;
  std::string customDimension02;
  std::string customDimension03;

  void DesignEvent(std::string_view path);
  void DesignEvent(std::string_view path, float value);
  /// A progression event with the status "complete".
  void ProgressEvent(std::string_view progressEvent);
  /// Dimension 1, 2 or 3; other indices and repeated values change nothing.
  void SetCustomDimension(int index, std::string_view value);

  /// Outside text made fit to be one part of an event path: ":" and control characters
  /// become blanks, runs of blanks one, trimmed, at most kMaxPartLength bytes (whole UTF-8
  /// characters), "Unknown" when nothing is left.
  static std::string CleanEventPart(std::string_view text);

  void Awake() override;

 private:
  /// Steps 1 to 3 of sending: false when the event stops here (after logging `logLine`).
  bool MaySend(const std::string& logLine) const;
};
